#!/usr/bin/env python3
"""Times whole quorveln runs against cat on activity logs of 1 KiB, 1 MiB and 1 GiB.

Run through bench/run_activity_log_bench.sh, which builds the release program first:

    bench/run_activity_log_bench.sh [--rounds N]

It lays out a host (QUORVELN.CFG, MAKEWILD.DAT pointing at NODEINFO.DAT, the log ACTIVITY.001)
in several layouts whose configuration lines differ in length: a short and a long board name,
and the log directory written as a relative path, an absolute one and an absolute one with a
doubled separator. Lines of other lengths move everything the program puts on the heap, so a
run whose speed depends on where its buffers land shows it here. For each size and layout it
reads the log once so that it is in the page cache, then runs quorveln (without its resume
record, so that it reads the whole log) and cat on the log in turns and reports the medians of
the wall times, their ratio and the peak memory of a run (from /usr/bin/time -v when it is
installed, else from the kernel's rusage of the child); then the median of a run after one
more call, which goes on from where the run before it stopped; then the worst layout of each
size.

A run writes its tally out to the disk before it ends, so on a disk the small logs' runs include
that wait; with TMPDIR on a tmpfs they show the program's own cost.
"""

import argparse
import os
import random
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

KIB = 1024
MIB = 1024 * KIB
GIB = 1024 * MIB
SIZES = [("1 KiB", KIB), ("1 MiB", MIB), ("1 GiB", GIB)]
# The most a run may cost against cat: on the largest log the scan must read at cat's pace, on
# the smallest the start-up of a run is what is measured.
RATIO_TARGETS = {"1 KiB": 1.5, "1 GiB": 1.3}
MEMORY_TARGET_KIB = 1024
# The configuration holds at most this many characters of the log directory.
ACTIVITY_DIR_CAPACITY = 67

BOARD_NAMES = [("short name", "BBS"),
               ("long name", "THE HARBOUR LIGHTS BULLETIN BOARD AND FILE ARCHIVE")]
ACTIVITY_DIRS = [("relative", lambda root: "logs/"),
                 ("absolute", lambda root: root + "/logs/"),
                 ("doubled /", lambda root: root + "//logs/")]
LAYOUTS = [("%s, %s" % (name_label, dir_label), name, activity_dir)
           for name_label, name in BOARD_NAMES for dir_label, activity_dir in ACTIVITY_DIRS]

SETTINGS = "      * 8 Databits, No parity, 1 Stop bit, 28800 baud"
ACTIVITIES = [
    "      * Read %d messages in conference %d",
    "      * Downloaded FILE%04d.ZIP (%d bytes)",
    "      * Uploaded PIC%03d.GIF, %d seconds",
    "      * Paged the sysop %d times, %d unanswered",
    "      * Joined conference %d of %d",
    "      * Posted %d replies, %d new topics",
]
NEW_USER = "      * New user application completed, security level 10"
GOODBYE = "      * Logged off normally after %d minutes"


def make_call(rng, number, new_user):
    lines = ["Sun 01/05/2025  %02d:%02d  Call %d, node 1"
             % (number // 60 % 24, number % 60, number), SETTINGS]
    if new_user:
        lines.append(NEW_USER)
    for _ in range(rng.randint(1, 4)):
        lines.append(rng.choice(ACTIVITIES) % (rng.randint(1, 9999), rng.randint(1, 99)))
    lines.append(GOODBYE % rng.randint(1, 120))
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def write_log(path, size):
    """A log of `size` bytes of whole calls, one in ten a new user's, with one activity line
    made as long as it takes to fill it; the last call is a new user's, so that a run that
    counts it has read the log to its end."""
    rng = random.Random(1995)
    last = make_call(rng, 0, True)
    pool = b"".join(make_call(rng, n, rng.random() < 0.1) for n in range(1, 4097))
    calls = [m.start() for m in re.finditer(rb"Sun 01/05", pool)] + [len(pool)]
    body = max(size - len(last), 0)
    with open(path, "wb") as log:
        while body >= len(pool):
            log.write(pool)
            body -= len(pool)
        filler = b"      * Note: "
        whole = max(c for c in calls if c <= body - len(filler) - 2)
        log.write(pool[:whole])
        log.write(filler + b"." * (body - whole - len(filler) - 2) + b"\r\n")
        log.write(last)
    return os.path.getsize(path)


def lay_out_host(root):
    os.makedirs(os.path.join(root, "host"))
    os.makedirs(os.path.join(root, "stats"))
    os.makedirs(os.path.join(root, "logs"))
    makewild = bytearray(5379)
    node_info_dir = b"stats/"
    makewild[231] = len(node_info_dir)
    makewild[232:232 + len(node_info_dir)] = node_info_dir
    with open(os.path.join(root, "host", "MAKEWILD.DAT"), "wb") as f:
        f.write(makewild)
    nodeinfo = bytearray(244)
    struct.pack_into("<4I4H", nodeinfo, 39, 123456, 4321, 9876, 54321, 250, 42, 7, 5)
    with open(os.path.join(root, "stats", "NODEINFO.DAT"), "wb") as f:
        f.write(nodeinfo)


def write_config(root, board_name, activity_dir):
    if len(activity_dir) > ACTIVITY_DIR_CAPACITY:
        sys.exit("the log directory %s is longer than the %d characters the configuration "
                 "holds: set TMPDIR to a shorter directory" % (activity_dir, ACTIVITY_DIR_CAPACITY))
    with open(os.path.join(root, "QUORVELN.CFG"), "wb") as cfg:
        for line in [board_name, "Daily", "host/", activity_dir, "TOTALS.BBS", "PERIOD.BBS"]:
            cfg.write(line.encode("ascii") + b"\r\n")


def run_timed(command, cwd, env):
    """Wall seconds and peak resident KiB of one run, which must exit with 0."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        sys.exit("%s exited with %d: %s" % (command[0], child.returncode, error))
    return seconds, usage.ru_maxrss


def peak_memory(command, cwd, env):
    """Peak resident KiB of one run and where the figure comes from."""
    if os.access("/usr/bin/time", os.X_OK):
        result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=True)
        found = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
        if found:
            return int(found.group(1)), "/usr/bin/time -v"
    return run_timed(command, cwd, env)[1], "rusage of the child"


def tally_count(root):
    with open(os.path.join(root, "QUORVELN.DAT"), "rb") as f:
        return struct.unpack("<HH", f.read(4))[0]


def run_quorveln(program, root, env, whole=True):
    # Each run starts without a tally, so that it counts exactly the last call of the log, and
    # without the resume record, so that it reads the whole log (whole=False keeps the record).
    for name in ["QUORVELN.DAT"] + (["QUORVELN.SCN"] if whole else []):
        if os.path.exists(os.path.join(root, name)):
            os.remove(os.path.join(root, name))
    result = run_timed([program], root, env)
    if tally_count(root) != 1:
        sys.exit("quorveln did not count the new user at the end of the log")
    if os.path.exists(os.path.join(root, "QUORVELN.ERR")):
        sys.exit("quorveln wrote an error-log entry")
    return result


def measure(program, root, log, rounds, env):
    run_timed(["cat", log], root, env)  # into the page cache
    run_quorveln(program, root, env)
    ours, cats = [], []
    for _ in range(rounds):
        ours.append(run_quorveln(program, root, env)[0])
        cats.append(run_timed(["cat", log], root, env)[0])
    os.remove(os.path.join(root, "QUORVELN.DAT"))
    os.remove(os.path.join(root, "QUORVELN.SCN"))
    memory, source = peak_memory([program], root, env)
    return statistics.median(ours), statistics.median(cats), memory, source


def measure_next_call(program, root, log, rounds, env):
    """The median run after one more call, going on from the previous run's resume record."""
    size = os.path.getsize(log)
    call = make_call(random.Random(7), 9999, True)
    times = []
    for _ in range(rounds):
        with open(log, "r+b") as f:
            f.truncate(size)
        run_quorveln(program, root, env)
        with open(log, "ab") as f:
            f.write(call)
        times.append(run_quorveln(program, root, env, whole=False)[0])
    with open(log, "r+b") as f:
        f.truncate(size)
    os.remove(os.path.join(root, "QUORVELN.DAT"))
    os.remove(os.path.join(root, "QUORVELN.SCN"))
    return statistics.median(times)


def milliseconds(seconds):
    return "%.2f ms" % (seconds * 1000)


def file_system_of(path):
    """The type of the file system that holds `path`, or "unknown"."""
    for command in (["findmnt", "-n", "-o", "FSTYPE", "-T", path], ["stat", "-f", "-c", "%T", path]):
        try:
            result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        except OSError:
            continue
        # findmnt names every mount stacked on the directory: the first is the one in use.
        if result.returncode == 0 and result.stdout.strip():
            return result.stdout.decode().split()[0]
    return "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the release build of quorveln")
    parser.add_argument("--rounds", type=int, default=15,
                        help="timed runs of each, per size and layout (default 15)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    env = dict(os.environ, WCNODEID="1")
    root = tempfile.mkdtemp(prefix="quorveln-bench-")
    results = {}  # (size label, layout label) -> (ours, cat, memory)
    next_call = {}  # (size label, layout label) -> the run after one more call
    source = ""
    where = ""
    try:
        lay_out_host(root)
        # A run waits for its new tally to reach the disk, which a small log's run notices.
        where = "%s (%s)" % (os.path.dirname(root), file_system_of(root))
        log = os.path.join(root, "logs", "ACTIVITY.001")
        print("%-6s %-22s %12s %12s %7s %16s %12s" % ("log", "layout", "quorveln", "cat", "ratio",
                                                     "peak quorveln", "next call"))
        for label, size in SIZES:
            write_log(log, size)
            for layout, board_name, activity_dir in LAYOUTS:
                write_config(root, board_name, activity_dir(root))
                ours, cat, memory, source = measure(program, root, log, args.rounds, env)
                results[label, layout] = (ours, cat, memory)
                next_call[label, layout] = measure_next_call(program, root, log, args.rounds, env)
                print("%-6s %-22s %12s %12s %7.2f %12d KiB %12s"
                      % (label, layout, milliseconds(ours), milliseconds(cat), ours / cat,
                         memory, milliseconds(next_call[label, layout])), flush=True)
            os.remove(log)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print("\nmedians of %d runs each, quorveln and cat in turns, host in %s; peak memory from %s"
          % (args.rounds, where, source))
    layouts = [layout for layout, _, _ in LAYOUTS]
    for label, _ in SIZES:
        worst = max(layouts, key=lambda layout: results[label, layout][0] / results[label, layout][1])
        ours, cat, _ = results[label, worst]
        ratio = ours / cat
        target = RATIO_TARGETS.get(label)
        verdict = "" if target is None else " (target at most %.1f): %s" % (
            target, "met" if ratio <= target else "MISSED")
        print("%s, worst layout (%s) against cat: %.2f%s" % (label, worst, ratio, verdict))
    small = [results["1 KiB", layout][0] for layout in layouts]
    mib = [results["1 MiB", layout][0] for layout in layouts]
    gib = [results["1 GiB", layout][0] for layout in layouts]
    print("growth 1 MiB -> 1 GiB, median of the layouts: %s -> %s, %.1f times for 1024 times "
          "the bytes; %.3f ms per MiB above the 1 KiB run"
          % (milliseconds(statistics.median(mib)), milliseconds(statistics.median(gib)),
             statistics.median(gib) / statistics.median(mib),
             (statistics.median(gib) - statistics.median(small)) * 1000 / 1024))
    growth = max(results["1 GiB", layout][2] for layout in layouts) - min(
        results["1 KiB", layout][2] for layout in layouts)
    print("the run after one more call, going on from the resume record, worst layout: "
          + ", ".join("%s %s" % (label, milliseconds(max(next_call[label, layout]
                                                          for layout in layouts)))
                      for label, _ in SIZES))
    print("peak memory, largest on 1 GiB minus smallest on 1 KiB: %d KiB (target at most %d "
          "KiB): %s" % (growth, MEMORY_TARGET_KIB,
                        "met" if growth <= MEMORY_TARGET_KIB else "MISSED"))


if __name__ == "__main__":
    main()
