#!/usr/bin/env python3
"""Seconds per MiB that QUORVELN.EXE spends scanning an activity log inside DOSBox at fixed
7800 cycles: a run on a 16 MiB log less a run on the worked example's tiny one, timed inside DOS
by the BIOS tick count (18.2 a second), which follows the emulated cycles however loaded the
machine is. Every run has a host of its own, so that each scans its log whole.

    bench/dos_scan_bench.py [QUORVELN.EXE] [--mib N] [--rounds N]

Needs dosbox, GNU as and ld (for the tick-reading TICKS.COM) and the DOS test tools of
build/dos (cmake --build --preset dos).
"""

import argparse
import os
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "dos"))

import dos_hosts as hosts  # noqa: E402
import dosbox_harness as harness  # noqa: E402
from dos_hostile_run_test import big_log  # noqa: E402

CYCLES = 7800
TICKS_PER_SECOND = 1193182 / 65536
TICKS_PER_DAY = 0x1800B0

# Prints the BIOS tick count at 0040:006C as eight hex digits.
TICKS_SOURCE = """\
.code16
.globl _start
_start:
    xorw %ax, %ax
    movw %ax, %es
    movl %es:0x46c, %ebx
    movw $8, %cx
next:
    roll $4, %ebx
    movb %bl, %dl
    andb $15, %dl
    addb $'0', %dl
    cmpb $'9', %dl
    jbe put
    addb $7, %dl
put:
    movb $2, %ah
    int $0x21
    loop next
    movw $0x4c00, %ax
    int $0x21
"""


def make_ticks_com(directory):
    source = os.path.join(directory, "ticks.s")
    obj = os.path.join(directory, "ticks.o")
    with open(source, "w") as out:
        out.write(TICKS_SOURCE)
    subprocess.run(["as", "--32", "-o", obj, source], check=True)
    subprocess.run(["ld", "-m", "elf_i386", "-Ttext=0x100", "-e", "_start", "--oformat", "binary",
                    "-o", os.path.join(directory, "TICKS.COM"), obj], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default=harness.dos_program())
    parser.add_argument("--mib", type=int, default=16)
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    reason = harness.why_dosbox_cannot_run()
    if reason or not args.program:
        sys.exit(reason or "QUORVELN.EXE is not built")
    harness.CYCLES = CYCLES
    with tempfile.TemporaryDirectory(prefix="dos-scan-bench-") as mount:
        make_ticks_com(mount)
        subprocess.run(["cp", args.program, os.path.join(mount, "QUORVELN.EXE")], check=True)
        log = big_log(args.mib * 1024 * 1024)
        steps = [harness.Step("", "C:\\TICKS.COM >C:\\T0.TXT")]
        for index in range(2 * args.rounds):
            # A host of its own for every run, so that none goes on from where another stopped.
            name = f"TINY{index}" if index % 2 == 0 else f"BIG{index}"
            hosts.lay_out_worked_example(os.path.join(mount, name))
            if index % 2:
                hosts.write(os.path.join(mount, name, "logs", "ACTIVITY.003"), log)
            steps.append(harness.Step(name, "C:\\QUORVELN.EXE", {"WCNODEID": "3"}))
            steps.append(harness.Step("", f"C:\\TICKS.COM >C:\\T{index + 1}.TXT"))
        results = harness.run_in_dosbox(mount, steps, timeout=600)
        if any(result.exit_code != 0 for result in results):
            sys.exit(f"a step failed: {results}")
        ticks = [int(hosts.read(os.path.join(mount, f"T{i}.TXT")), 16)
                 for i in range(2 * args.rounds + 1)]
    spans = [(b - a) % TICKS_PER_DAY / TICKS_PER_SECOND for a, b in zip(ticks, ticks[1:])]
    tiny, big = min(spans[0::2]), min(spans[1::2])
    mib = len(log) / (1024 * 1024)
    per_mib = (big - tiny) / mib
    print(f"tiny log {tiny:.2f} s, {mib:.1f} MiB log {big:.2f} s: {per_mib:.3f} s per MiB "
          f"({per_mib * 1e6 / (1024 * 1024):.3f} s per MB) at {CYCLES} cycles")


if __name__ == "__main__":
    main()
