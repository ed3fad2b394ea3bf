"""The first `evaluate` of a fresh process against a warm one, on the crossed rectangle.

A fresh process first evaluates a renamed copy of the figure, erases it and evaluates the figure itself: the two
times come from one process, and their ratio is taken over many processes. The times move with the machine's load,
so the pages that the first call brings in are counted too: the page faults of a process that stops after it, less
those of one that stops before it."""
import os
import shlex
import shutil
import statistics
import subprocess

import hot_functions
from side_by_side import CROSSED_RECTANGLE

PROCESSES = 200
COUNTED = 15


def statements(text):
    return text.split("\nevaluate")[0].splitlines()


def renamed_copy(lines):
    """The figure under other names, evaluated and then erased, so that the figure itself comes second."""
    names = {words[1] for words in map(str.split, lines) if len(words) > 1 and words[0] != "fix"}
    rename = lambda word: "warm_" + word if word in names else word
    copy = [" ".join(map(rename, line.split())) for line in lines]
    geometry = [line.split()[1] for line in copy if line.split()[0] in ("point", "line", "circle")]
    return [*copy, "evaluate", *(f"erase {name}" for name in geometry)]


def page_faults(host, lines):
    """The page faults of a process that runs the script, the median of a few."""
    runs = []
    for _ in range(COUNTED):
        process = subprocess.Popen([*shlex.split(host), "-"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   text=True)
        process.stdin.write("\n".join(lines) + "\n")
        process.stdin.close()
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode:
            raise SystemExit(f"{host} failed on the crossed rectangle")
        runs.append(usage.ru_minflt + usage.ru_majflt)
    return statistics.median(runs)


def evaluate_seconds(report):
    return [float(line.split()[-1]) for line in report.splitlines() if line.startswith("== evaluate")]


def unlisted_functions(host):
    """The functions that the figure's evaluate runs and that no list of hot functions names: a link lays them
    out elsewhere, and the first call pays for their pages."""
    listed = {line.strip() for path in hot_functions.LISTS.glob("hot_functions_*.txt") for line in open(path)}
    run = hot_functions.profile(host, CROSSED_RECTANGLE, hot_functions.EVALUATE)
    return [name for name, _ in run if name not in listed]


def compare(host):
    figure = statements(CROSSED_RECTANGLE)
    warmed = [*renamed_copy(figure), *figure]
    ratios, cold, warm = [], [], []
    for _ in range(PROCESSES):
        report = subprocess.run([*shlex.split(host), "-"], input="\n".join([*warmed, "evaluate"]) + "\n",
                                text=True, capture_output=True, check=True).stdout
        first, second = evaluate_seconds(report)
        cold.append(first)
        warm.append(second)
        ratios.append(first / second)
    fresh_faults = page_faults(host, [*figure, "evaluate"]) - page_faults(host, figure)
    warm_faults = page_faults(host, [*warmed, "evaluate"]) - page_faults(host, warmed)
    print(f"\nfirst evaluate of a fresh process, crossed rectangle, {PROCESSES} processes:")
    print(f"  first {statistics.median(cold) * 1e3:.3f} ms, warm {statistics.median(warm) * 1e3:.3f} ms, "
          f"first/warm median {statistics.median(ratios):.2f} (quartiles "
          + ", ".join(f"{q:.2f}" for q in statistics.quantiles(ratios, n=4)[::2]) + ")")
    print(f"  page faults: first evaluate {fresh_faults:.0f}, warm {warm_faults:.0f}")
    if shutil.which("valgrind"):
        unlisted = unlisted_functions(host)
        print(f"  functions that the first evaluate runs and the list of hot functions lacks: {len(unlisted)}"
              + (" (tests/acceptance/hot_functions.py makes it again)" if unlisted else ""))
