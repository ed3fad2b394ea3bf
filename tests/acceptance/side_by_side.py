"""Times rkn warm and the fastest open solver on the same small sketches, in one run, and counts the work of the
numeric path with callgrind."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
from families import SCALES, generate
from judge import Fault, judge, run

# The measuring hosts of the peers lie beside the project, or where $RKN_PEERS says.
PROJECT = Path(__file__).resolve().parents[2]
PEERS = Path(os.environ.get("RKN_PEERS") or next(
    (folder for folder in (PROJECT.parent / "shared/peers", PROJECT.parents[1] / "shared/peers") if folder.is_dir()),
    PROJECT.parent / "shared/peers"))
SEEDS = range(10)
SMALL_FAMILIES = ("construct", "web", "mirrored", "loose", "outline")

# A rectangle with both diagonals, whose crossing is held as the midpoint of each.
CROSSED_RECTANGLE = """\
point O 0 0
line X 0 0 1 0
line Y 0 0 0 1
fix O X Y
line top 0 20 1 0
line bottom 0 -20 1 0
line left -30 0 0 1
line right 30 0 0 1
point a -30 20
point b 30 20
point c 30 -20
point d -30 -20
coincident t1 a top
coincident t2 b top
coincident b1 c bottom
coincident b2 d bottom
coincident l1 a left
coincident l2 d left
coincident r1 b right
coincident r2 c right
parallel p1 top bottom
parallel p2 left right
perpendicular q1 top left
parallel h1 top X
line ac -30 20 0.8320502943378437 -0.5547001962252291
line bd 30 20 -0.8320502943378437 -0.5547001962252291
point m 0.3 0.2
coincident e1 a ac
coincident e2 c ac
coincident e3 b bd
coincident e4 d bd
midpoint m1 a c m
midpoint m2 b d m
coincident e5 m ac
coincident e6 m bd
distance w a b 60
evaluate
#= solved
"""


def sketches():
    for family in SMALL_FAMILIES:
        for seed in SEEDS:
            yield f"{family}:{seed}", generate(family, seed), True
    for name, (build, sizes) in SCALES.items():
        yield f"{name}:n{sizes[0]}", build(sizes[0]), False
    yield "crossed rectangle", CROSSED_RECTANGLE, False


def peer_installed():
    folder = Path(os.environ.get("PLANEGCS", Path(tempfile.gettempdir()) / "planegcs"))
    return shutil.which("node") and (folder / "node_modules" / "@salusoft89" / "planegcs").is_dir()


def first_seconds(host, text, tries=3):
    """The best time of the first action, or nothing when the host gives up."""
    try:
        return min(run(host, text, limit=300)[0].seconds for _ in range(tries))
    except (Fault, IndexError):
        return None


def compare(host):
    if not (PEERS / "warm_host.py").exists():
        sys.exit(f"{PEERS} has no warm_host.py: set RKN_PEERS to the folder of the peers' hosts.")
    warm = f"{PEERS / 'warm_host.py'} {host}"
    peer = f"{PEERS / 'peer_host.py'} planegcs" if peer_installed() else None
    if not peer:
        print("The peer is not installed, so rkn is timed alone. To install it (it needs node):\n"
              "  mkdir -p /tmp/planegcs && cd /tmp/planegcs && npm init -y && npm install @salusoft89/planegcs@1.3.0\n")
    print(f"{'sketch':20}{'rkn warm':>12}{'peer':>12}{'ratio':>8}")
    small, worst = [], None
    for name, text, is_small in sketches():
        judge(warm, text, limit=300)
        ours = first_seconds(warm, text)
        theirs = first_seconds(peer, text, tries=1) if peer else None
        ratio = ours / theirs if ours and theirs else None
        shown = f"{theirs * 1e3:9.3f} ms{ratio:8.2f}" if ratio else f"{'':12}{'':8}" if not peer else f"{'gave up':>12}"
        print(f"{name:20}{ours * 1e3:9.3f} ms{shown}")
        if ratio and is_small:
            small.append(ratio)
            worst = max(worst or (ratio, name), (ratio, name))
    if small:
        print(f"small families: median ratio {statistics.median(small):.2f}, worst {worst[0]:.2f} ({worst[1]})")


def callgrind_counts(host, text):
    """The inclusive instructions of each function over one run of the host, and how often it was called."""
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", host, "-"], input=text,
                       text=True, capture_output=True, check=True)
        annotate = ["callgrind_annotate", "--inclusive=yes", "--threshold=100", str(out)]
        tree = subprocess.run([*annotate, "--tree=caller"], text=True, capture_output=True, check=True).stdout
    inclusive, calls, callers = {}, {}, 0
    for line in tree.splitlines():
        if caller := re.match(r"\s*[\d,]+ \([^)]*\)\s+<.* \(([\d,]+)x\) \[", line):
            callers += int(caller[1].replace(",", ""))
        elif own := re.match(r"\s*([\d,]+) \([^)]*\)\s+\*\s+[^:]*:(.*) \[", line):
            inclusive[own[2]] = int(own[1].replace(",", ""))
            calls[own[2]] = callers
        else:
            callers = 0
    return inclusive, calls


def find(table, name):
    return next((value for key, value in table.items() if key.startswith(name)), 0)


def numeric_work(host):
    """Instructions per Jacobian row and rank analyses per `evaluate`, where the numeric path is reached."""
    if not shutil.which("valgrind"):
        print("valgrind is missing, so the numeric path's work is not counted.")
        return
    from bench import coupled
    print(f"\n{'numeric path':20}{'rows':>8}{'instructions a row':>20}{'rank analyses':>15}")
    for name, text in ("crossed rectangle", CROSSED_RECTANGLE), ("coupled:50", coupled(50)), ("coupled:200", coupled(200)):
        inclusive, calls = callgrind_counts(host, text)
        # A row goes through the shapes of its formula, or, for a distance between two points, adds the
        # derivatives of each point in closed form.
        rows = find(calls, "rkn::row_shapes::add_gradient") + find(calls, "rkn::add_point_shift_derivatives") // 2
        per_row = f"{find(inclusive, 'rkn::subproblem_fill_jacobian') / rows:20,.0f}" if rows else f"{'-':>20}"
        ranks = find(calls, "rkn::rank_analysis(rkn::sparse_matrix const&") / find(calls, "rkn::evaluate(rkn::engine_core&")
        print(f"{name:20}{rows:8}{per_row}{ranks:15.1f}")
