"""Writes the order in which a release link lays out the library's functions, for the compiler that built HOST.

    python3 tests/acceptance/hot_functions.py GNU|Clang HOST

HOST is a `sketch` built in release, beside its librkn.so; the first word names its compiler as CMake does, and so
the list, cmake/hot_functions_GNU.txt or cmake/hot_functions_Clang.txt. Callgrind counts the instructions of every
function. The list runs in three tiers: what the crossed rectangle's `evaluate` runs, most instructions first; what
the rest of its process runs to build and report it; and what the small families' sketches run, those that most
sketches run first. So the code of a first `evaluate` lies on few pages, that of the crossed rectangle on the
fewest. Each compiler has its own list, as the two inline and name their functions differently."""
import collections
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
from families import generate
from side_by_side import CROSSED_RECTANGLE, SEEDS, SMALL_FAMILIES

LISTS = Path(__file__).resolve().parents[2] / "cmake"
HEADER = [
    "The functions of the library that a first evaluate runs, by their linker names: those of the crossed",
    "rectangle's evaluate, then the rest of its process, then those of the small families' sketches. The library's",
    "link keeps them together in this order, so that a first call brings in a few pages of code instead of pieces",
    "of many. Made by tests/acceptance/hot_functions.py.",
]
EVALUATE = "_ZN21ZELDimensionSystemKRT8evaluate*"
COST = re.compile(r"\s*([\d,]+)\s+\([^)]*\)\s+\?\?\?:(\S+) \[.*librkn")


def profile(host, text, only=None):
    """The library's functions that the host runs on the script (within `only` where named), with their
    instructions, most first."""
    with tempfile.TemporaryDirectory() as folder:
        sketch, out = Path(folder) / "sketch", Path(folder) / "callgrind"
        sketch.write_text(text)
        command = ["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={out}"]
        toggle = [f"--toggle-collect={only}"] if only else []
        subprocess.run([*command, *toggle, *shlex.split(host), str(sketch)], capture_output=True, check=True)
        table = subprocess.run(["callgrind_annotate", "--threshold=100", str(out)], capture_output=True, text=True,
                               check=True).stdout
    found = (COST.match(line) for line in table.splitlines())
    return [(m[2], int(m[1].replace(",", ""))) for m in found if m and not m[2].startswith("0x")]


def tiers(host):
    first = [name for name, _ in profile(host, CROSSED_RECTANGLE, EVALUATE)]
    rest = [name for name, _ in profile(host, CROSSED_RECTANGLE) if name not in set(first)]
    runs, cost = collections.Counter(), collections.Counter()
    for family in SMALL_FAMILIES:
        for seed in SEEDS:
            for name, instructions in profile(host, generate(family, seed)):
                runs[name] += 1
                cost[name] += instructions
    listed = set(first) | set(rest)
    small = sorted((name for name in runs if name not in listed), key=lambda name: (-runs[name], -cost[name], name))
    return [first, rest, small]


def main(compiler, host):
    names = [name for tier in tiers(host) for name in tier]
    path = LISTS / f"hot_functions_{compiler}.txt"
    path.write_text("".join(f"# {line}\n" for line in HEADER) + "".join(f"{name}\n" for name in names))
    print(f"{len(names)} functions in {path}")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("GNU", "Clang"):
        sys.exit(__doc__)
    main(*sys.argv[1:])
