"""Times the host named on the command line on growing sketches, best of three, and checks every answer.
With --peers first, times it instead warm beside the fastest open solver on small sketches, counts the work of
its numeric path, and compares the first `evaluate` of a fresh process with a warm one; with --first-call, only the
last."""
import cmath
import math
import random
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
from families import SCALES, Drawing, script
from judge import judge

DRAG_STEPS = 20


def coupled(unknowns):
    """A ring of bars without a triangle: no part of it is rigid until all of it is."""
    d, rng, count = Drawing(), random.Random(unknowns), unknowns // 4
    pitch = 2 * math.pi * 100 / count

    def joint(i, radius):
        rough = complex(rng.uniform(-1, 1), rng.uniform(-1, 1)) * pitch / 8
        return d.add("point", 250 + 250j + cmath.rect(radius, 2 * math.pi * i / count) + rough)
    inner = [joint(i, 100) for i in range(count)]
    outer = [joint(i, 100 + 2 * pitch) for i in range(count)]
    for i in range(count):
        d.measure("distance", inner[i], inner[i - 1])
        d.measure("distance", outer[i], outer[i - 1])
        d.measure("distance", inner[i], outer[i])
        if i not in (0, count // 3, 2 * count // 3):
            d.measure("distance", outer[i], inner[i - 2])
    for point, axis in (inner[0], "X"), (inner[0], "Y"), (inner[count // 2], "X"):
        d.measure("distance", point, axis)
    return script([*d.statements(rng, pitch / 1000), "evaluate", "#= solved"])


def dragged_grille():
    """The grille, free to slide sideways, dragged by a point of its first slot."""
    lines = SCALES["grille"][0](81).split("\nevaluate")[0].splitlines()
    lines.remove(next(line for line in lines if line.startswith("distance") and " Y " in line))
    point = next(line.split()[1] for line in lines if line.startswith("point p"))
    return script([*lines, "evaluate", f"drag {point} 0.5 0 {DRAG_STEPS}", "#= solved"])


def coincident_chain(points):
    """Twin points on one spot, each coincident with the next, evaluated and then dragged."""
    lines = [f"point p{i} 3 4" for i in range(points)]
    lines += [f"coincident k{i} p{i} p{i + 1}" for i in range(points - 1)]
    return script([*Drawing().statements(), *lines, "evaluate", "#= solved", "drag p0 1 1 1", "#= solved"])


def one_spot(points):
    """Twin points on one spot, each coincident with the next and each as far from the origin: all but one of
    the distances repeat the first."""
    lines = [f"point p{i} 3 4" for i in range(points)]
    lines += [f"coincident k{i} p{i} p{i + 1}" for i in range(points - 1)]
    lines += [f"distance d{i} O p{i} 5" for i in range(points)]
    expected = [f"#= is k{points // 2} D_SOLVED", f"#= is d{points // 2} D_OVER_DEFINED", "#= unmoved"]
    return script([*Drawing().statements(), *lines, "evaluate", *expected])


def one_hub(points):
    """Twin points on one spot, each coincident with one hub point and each as far from the origin."""
    lines = ["point h 3 4", *(f"point p{i} 3 4" for i in range(points))]
    lines += [f"coincident k{i} h p{i}" for i in range(points)]
    lines += [f"distance d{i} O p{i} 5" for i in range(points)]
    expected = [f"#= is k{points // 2} D_SOLVED", f"#= is d{points // 2} D_OVER_DEFINED", "#= unmoved"]
    return script([*Drawing().statements(), *lines, "evaluate", *expected])


def dragged_hub(points):
    """The hub of `one_hub`, dragged one step."""
    return script([one_hub(points).rstrip("\n"), "drag h 1 1 1"])


# Sketches that are only long.
LONG = {"coincident_chain": (coincident_chain, [1000, 4000, 20000]), "one_spot": (one_spot, [1000, 4000, 20000]),
        "one_hub": (one_hub, [1000, 2000, 4000, 20000]), "dragged_hub": (dragged_hub, [1000, 2000, 4000])}


def long_sketches(host):
    """The first action and the last, best of three, and the growth of each with the number of points."""
    for name, (build, sizes) in LONG.items():
        before = None
        for size in sizes:
            nodes, first, last = timed(host, build(size))
            growth = (f"  growth n^{math.log(first / before[1]) / math.log(size / before[0]):.2f}, "
                      f"n^{math.log(last / before[2]) / math.log(size / before[0]):.2f}") if before else ""
            print(f"{f'{name}:n{size}':24}{nodes:7}  evaluate {first * 1e3:10.2f} ms  last action {last * 1e3:10.2f} ms"
                  + growth)
            before = size, first, last


def loosened(text):
    """The sketch without its dimensions, evaluated and dimensioned automatically."""
    lines = text.split("\nevaluate")[0].splitlines()
    kept = [line for line in lines if line.split()[:1] not in (["distance"], ["radius"])]
    return script([*kept, "evaluate", "autodimension", "evaluate", "#= solved", "#= unmoved"])


def autodimensioned(host, name, size):
    """The time of `autodimension` on the loosened sketch, best of three, and the dimensions it added."""
    text = loosened(SCALES[name][0](size))
    runs = [judge(host, text, limit=300) for _ in range(3)]
    return min(reports[1].seconds for reports in runs), len(runs[0][1].proposed)


def timed(host, text):
    runs = [judge(host, text, limit=300) for _ in range(3)]
    return len(runs[0][0].statuses), *(min(reports[i].seconds for reports in runs) for i in (0, -1))


def peak_memory(host, text):
    """The most the host itself held at once, in MiB. It is started by `time`, a small process: a child of this
    large one would count this one's memory too."""
    with tempfile.NamedTemporaryFile("r") as usage:
        subprocess.run(["/usr/bin/time", "-o", usage.name, "-f", "%M", *shlex.split(host), "-"], input=text,
                       text=True, stdout=subprocess.DEVNULL, check=True)
        return int(usage.read().split()[-1]) / 1024


def main(host):
    print(f"{'sketch':16}{'nodes':>7}{'evaluate':>13}{'a node':>11}{'growth':>9}{'edit':>13}{'edit/evaluate':>15}")
    peak = 0.0
    for name, (build, sizes) in {**SCALES, "coupled": (coupled, [50, 200, 800])}.items():
        before = None
        for size in sizes:
            text = build(size)
            nodes, first, last = timed(host, text)
            growth = f"n^{math.log(first / before[1]) / math.log(size / before[0]):.2f}" if before else ""
            edit = f"{last * 1e3:10.2f} ms{last / first:15.2f}" if name in SCALES else ""
            print(f"{f'{name}:n{size}':16}{nodes:7}{first * 1e3:10.2f} ms{first * 1e6 / nodes:8.1f} µs{growth:>9}{edit}")
            before = size, first
        peak = max(peak, peak_memory(host, text))
    print(f"one step of a drag on grille:n81: {timed(host, dragged_grille())[2] / DRAG_STEPS * 1e3:.2f} ms")
    print(f"peak memory of the host: {peak:.0f} MiB")
    for name, size in ("holes", 100), ("grille", 9):
        seconds, added = autodimensioned(host, name, size)
        print(f"autodimension on loose {name}:n{size}: {seconds * 1e3:.2f} ms, {added} dimensions added")
    long_sketches(host)


if __name__ == "__main__":
    import first_call
    if sys.argv[1] == "--peers":
        import side_by_side
        side_by_side.compare(sys.argv[2])
        side_by_side.numeric_work(sys.argv[2])
        first_call.compare(sys.argv[2])
    elif sys.argv[1] == "--first-call":
        first_call.compare(sys.argv[2])
    else:
        main(sys.argv[1])
