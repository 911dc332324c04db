#!/usr/bin/env python3
"""What a run of QUORVELN.EXE costs inside DOSBox at fixed cycles, timed inside DOS, for two
runs in each host: the first, with no resume record, that scans the whole activity log, and the
one after one more call, which reads only what the host appended since the first.

    bench/dos_scan_bench.py [QUORVELN.EXE] [--cycles 3000,7800] [--sizes 1K,64K,1M,4M,16M]
                            [--rounds N]

Sizes are in bytes, K = 1000 and M = 1000000. Every host has a log of its own, so a first run
scans its log whole. Each run is started by TIMEIT.COM (src/testing/dos/time_it.s), which reads
the BIOS tick count and the timer chip's count before and after it, so that the runs after one
more call, far shorter than a tick, are timed to a few microseconds. The emulated clock follows
the emulated cycles however loaded the machine is. A run's time includes DOS loading
QUORVELN.EXE; the first run's seconds per MB are over the 1 KB log's run, so they are the
scan's own.

Needs dosbox, GNU as, ld and objcopy, and the DOS test tools of build/dos
(cmake --build --preset dos).
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "dos"))

import dos_hosts as hosts  # noqa: E402
import dosbox_harness as harness  # noqa: E402

TOOLS_SOURCE = os.path.join(TOP, "src", "testing", "dos")
TIMER_HZ = 1193182
COUNTS_PER_TICK = 65536
TICKS_PER_DAY = 0x1800B0
MB = 1000 * 1000

LOG = os.path.join("logs", "ACTIVITY.003")
GROWN_LOG = os.path.join("logs", "GROWN.003")
TIMES = "TIMES"

# What a run may cost: per MB of log for a first run at 7800 cycles, and for the run after one
# more call on the largest log, by cycles.
FIRST_RUN_PER_MB_LIMIT = 0.15
AFTER_ONE_CALL_LIMITS = {7800: 0.15, 3000: 0.4}


def make_time_it_com(directory):
    """Assembles TIMEIT.COM into `directory` the way tests/dos/CMakeLists.txt builds the other
    tools."""
    obj = os.path.join(directory, "time_it.o")
    image = os.path.join(directory, "time_it.elf")
    help_text = subprocess.run(["ld", "--help"], capture_output=True, text=True).stdout
    link_options = ["--no-warn-rwx-segments"] if "no-warn-rwx-segments" in help_text else []
    subprocess.run(["as", "--32", "-I", TOOLS_SOURCE, "-o", obj,
                    os.path.join(TOOLS_SOURCE, "time_it.s")], check=True)
    subprocess.run(["ld", *link_options, "-m", "elf_i386", "-T",
                    os.path.join(TOOLS_SOURCE, "com_program.ld"), "-o", image, obj], check=True)
    subprocess.run(["objcopy", "-O", "binary", image, os.path.join(directory, "TIMEIT.COM")],
                   check=True)


def call_text(hour, new_user, read_length):
    return (f"------------------ Call at {hour}:00 ------------------\r\n".encode()
            + b"      * 8 Databits, No parity, 1 Stop bit, 28800 baud\r\n"
            + (b"      * New user account created\r\n" if new_user else b"")
            + b"      * Read " + b"m" * read_length + b"\r\n"
            + b"      * Logged off\r\n")


def activity_log(size):
    """`size` bytes of calls whose lines wander in length, the last a new user's."""
    rng = random.Random(size)
    last_fixed = len(call_text(23, True, 0))
    pieces = []
    length = 0
    while length + 400 + last_fixed < size:
        call = call_text(rng.randrange(24), rng.random() < 0.3, rng.randrange(300))
        pieces.append(call)
        length += len(call)
    pieces.append(call_text(23, True, max(0, size - length - last_fixed)))
    return b"".join(pieces)


ONE_MORE_CALL = call_text(9, True, 12)


def parse_size(text):
    scale = {"K": 1000, "M": MB}.get(text[-1:].upper(), 1)
    return int(text[:-1] if scale > 1 else text) * scale


def size_name(size):
    if size >= MB and size % MB == 0:
        return f"{size // MB} MB"
    if size >= 1000 and size % 1000 == 0:
        return f"{size // 1000} KB"
    return f"{size} B"


def lay_out_host(directory, log):
    hosts.lay_out_worked_example(directory)
    # No tally yet, so that the first run counts 1 and the run after one more call 2.
    os.remove(os.path.join(directory, "QUORVELN.DAT"))
    hosts.write(os.path.join(directory, LOG), log)
    hosts.write(os.path.join(directory, GROWN_LOG), log + ONE_MORE_CALL)


def host_steps(name):
    """The first run, its tally kept aside, the log grown by one call (a rename, so that the
    copying costs nothing) and the run after it."""
    node = {"WCNODEID": "3"}
    return [
        harness.Step(name, f"C:\\TIMEIT.COM C:\\{TIMES}\\{name}A.TXT C:\\QUORVELN.EXE", node),
        harness.Step(name, "copy QUORVELN.DAT FIRST.DAT >NUL"),
        harness.Step(name, f"del {LOG}"),
        harness.Step(name, f"ren {GROWN_LOG} ACTIVITY.003"),
        harness.Step(name, f"C:\\TIMEIT.COM C:\\{TIMES}\\{name}B.TXT C:\\QUORVELN.EXE", node),
    ]


def seconds(times_path):
    """The span TIMEIT.COM wrote, and the child's INT 21h 4Dh word."""
    fields = [int(field, 16) for field in hosts.read(times_path).split()]
    ticks_before, position_before, ticks_after, position_after, result = fields
    counts = ((ticks_after - ticks_before) % TICKS_PER_DAY * COUNTS_PER_TICK
              + position_after - position_before)
    return counts / TIMER_HZ, result


def tally(path):
    return struct.unpack_from("<H", hosts.read(path))[0]


def run_at(cycles, program, sizes, rounds):
    """{size: ([first run s], [run after one more call s])} at `cycles`."""
    harness.CYCLES = cycles
    spans = {size: ([], []) for size in sizes}
    with tempfile.TemporaryDirectory(prefix="dos-scan-bench-") as mount:
        make_time_it_com(mount)
        subprocess.run(["cp", program, os.path.join(mount, "QUORVELN.EXE")], check=True)
        os.makedirs(os.path.join(mount, TIMES))
        names = {}
        steps = []
        for size in sizes:
            log = activity_log(size)
            for round_index in range(rounds):
                name = f"R{round_index}S{sizes.index(size)}"
                names[name] = size
                lay_out_host(os.path.join(mount, name), log)
                steps += host_steps(name)
        results = harness.run_in_dosbox(mount, steps, timeout=3600)
        for name, size in names.items():
            for run, expected_tally, tally_file in ((0, 1, "FIRST.DAT"), (1, 2, "QUORVELN.DAT")):
                times = os.path.join(mount, TIMES, name + "AB"[run] + ".TXT")
                if not os.path.exists(times):
                    sys.exit(f"{name} at {cycles} cycles: TIMEIT.COM wrote no time ({results})")
                span, result = seconds(times)
                if result != 0:
                    sys.exit(f"{name} at {cycles} cycles: run {run + 1} ended with {result:04X}")
                found = tally(os.path.join(mount, name, tally_file))
                if found != expected_tally:
                    sys.exit(f"{name} at {cycles} cycles: run {run + 1} counted {found}, "
                             f"not {expected_tally}")
                spans[size][run].append(span)
    return spans


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default=harness.dos_program())
    parser.add_argument("--cycles", default="3000,7800")
    parser.add_argument("--sizes", default="1K,64K,1M,4M,16M")
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    reason = harness.why_dosbox_cannot_run()
    if reason or not args.program:
        sys.exit(reason or "QUORVELN.EXE is not built")
    cycles_list = [int(text) for text in args.cycles.split(",")]
    sizes = sorted(parse_size(text) for text in args.sizes.split(","))
    base = min(sizes)

    print(f"{'cycles':>6}  {'log':>6}  {'first run s':>11}  {'s per MB':>8}  "
          f"{'after one more call s':>21}")
    first_per_mb = {}
    after_largest = {}
    for cycles in cycles_list:
        spans = run_at(cycles, args.program, sizes, args.rounds)
        for size in sizes:
            first, after = min(spans[size][0]), min(spans[size][1])
            per_mb = ""
            if size >= MB and size > base:
                rate = (first - min(spans[base][0])) / ((size - base) / MB)
                first_per_mb.setdefault(cycles, []).append(rate)
                per_mb = f"{rate:.3f}"
            print(f"{cycles:>6}  {size_name(size):>6}  {first:>11.3f}  {per_mb:>8}  "
                  f"{after:>21.4f}", flush=True)
        after_largest[cycles] = min(spans[sizes[-1]][1])
    print(f"s per MB: the first run less the first run on the {size_name(base)} log, per MB")

    verdicts = []
    if 7800 in first_per_mb:
        worst = max(first_per_mb[7800])
        verdicts.append(f"first run at 7800 cycles {worst:.3f} s per MB (target at most "
                        f"{FIRST_RUN_PER_MB_LIMIT}): "
                        + ("met" if worst <= FIRST_RUN_PER_MB_LIMIT else "MISSED"))
    for cycles, limit in sorted(AFTER_ONE_CALL_LIMITS.items(), reverse=True):
        if cycles in after_largest:
            span = after_largest[cycles]
            verdicts.append(f"after one more call on {size_name(sizes[-1])} at {cycles} cycles "
                            f"{span:.4f} s (target at most {limit}): "
                            + ("met" if span <= limit else "MISSED"))
    print("summary: " + "; ".join(verdicts or ["no size or cycles the targets speak of"]))


if __name__ == "__main__":
    main()
