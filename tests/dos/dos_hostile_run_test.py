"""Whole runs of QUORVELN.EXE inside DOSBox on hostile input and on hosts in odd states, each
compared byte for byte with what the Linux build writes on a copy of the same host: display
files, tally, error log (the entries' dates and times masked) and exit codes.

The input: garbage, NUL bytes, lines of megabytes without a line end and a lone Ctrl-Z in the
configuration, the colour file and the activity log; host records with a length byte of 255,
random bytes, negative and huge totals; display paths that are a directory, a device, empty,
followed by spaces or in a missing directory; both pages in one file with Ctrl-Z colours; a log
of tens of megabytes and marker lines across the DOS program's read blocks; odd node
numbers; the month's change, the recovery of an interrupted replace of the tally, an error log
with earlier entries; paths under DOS's own name rules (8.3 names, devices, a drive's current
directory), where the files are compared under the names each system gives them.

A full disk is not among them: DOSBox writes the files of a mounted directory through the C
library's buffers and reports every write as done, and when the Linux disk under it is full the
bytes are lost at the close, unreported (a full tmpfs mounted as D: left QUORVELN.DAT and
PERIOD.BBS empty after a run that ended with 0); on a disk image (imgmount) it reports writes
to a full disk as done, grows the file by a byte that is not there and damages the FAT. Real DOS
answers such a write short, as the Linux build's tests show.

Read-only files are not among them either: on a mounted directory DOSBox 0.74 answers function
4301h (set attributes) without setting anything and then opens the file for writing, so it
cannot show what DOS does with one.

The cases run in a few DOSBox launches at once, each case in a directory of its own; a launch
that runs past its time names the cases it held. After every run the screen is read back: a
run that ran out of memory or met an internal error would have left its message there.
"""

import concurrent.futures
import math
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
from dos_whole_run_test import masked_log
from dosbox_harness import COLOUR_SCREEN, Step

NODE_3 = {"WCNODEID": "3"}
MIB = 1024 * 1024
HUGE_LINE = 3 * MIB
BIG_LOG = 24 * MIB


def dos_block():
    """What the DOS program reads of the activity log at a time, from the source that sets it,
    so that the boundary cases follow a change of it."""
    source = hosts.read(os.path.join(harness.TOP, "src", "platform", "log_scan_block_dos.cc"))
    return int(re.search(rb"kLogScanBlockSize = (\d+);", source).group(1))


DOS_BLOCK = dos_block()
LINUX_BLOCK = 61440  # and the Linux build
# What a run leaves on the screen when it is stopped by its runtime instead of ending itself.
RUNTIME_STOPS = (b"out of memory", b"internal error")
STATS = os.path.join("stats", "NODEINFO.DAT")
WILD = os.path.join("host", "MAKEWILD.DAT")
LOG3 = os.path.join("logs", "ACTIVITY.003")


def garbage(size, seed):
    return random.Random(seed).randbytes(size)


def config(path1="TOTALS.BBS", path2="PERIOD.BBS", board="THE BOARD", period="Daily",
           host="host/", logs="logs/"):
    return hosts.crlf_lines([board, period, host, logs, path1, path2])


def lay_out(directory):
    """The host of every case: node 3's last caller was new, the tally goes from 6 to 7."""
    hosts.write(os.path.join(directory, WILD), hosts.host_config_record("stats/"))
    hosts.write(os.path.join(directory, STATS), hosts.host_stats_record())
    hosts.write(os.path.join(directory, LOG3), hosts.activity_log([False, True]))
    hosts.write(os.path.join(directory, "QUORVELN.DAT"), hosts.tally_record(6))
    hosts.write(os.path.join(directory, "QUORVELN.CFG"), config())


def files(**contents):
    """A case whose host has these files (relative path -> bytes) in place of its own; a path
    may use "/" between directories."""
    def prepare(directory):
        for name, data in contents.items():
            hosts.write(os.path.join(directory, *name.split("/")), data)
    return prepare


def with_files(contents):
    return files(**contents)


def removed(*names, then=None):
    def prepare(directory):
        for name in names:
            os.remove(os.path.join(directory, *name.split("/")))
        if then:
            then(directory)
    return prepare


def stats(totals=hosts.WORKED_TOTALS, period=hosts.WORKED_PERIOD):
    return with_files({"stats/NODEINFO.DAT": hosts.host_stats_record(totals, period)})


def wild_255(fill):
    record = bytearray(hosts.host_config_record(""))
    record[hosts.NODE_INFO_DIR_OFFSET] = 255
    record[hosts.NODE_INFO_DIR_OFFSET + 1:hosts.NODE_INFO_DIR_OFFSET + 256] = fill * 255
    return with_files({"host/MAKEWILD.DAT": bytes(record)})


def marker_call(new_user):
    return hosts.activity_log([new_user])


def log_with_marker_at(offset, new_user=True, before=b""):
    """A log whose first call is not a new user's and whose last marker line, the new-user
    marker when `new_user`, starts at `offset`, with `before` as the bytes just before it."""
    head = marker_call(False)
    line = (b"      * New user account created\r\n" if new_user
            else b"      * 8 Databits, No parity, 1 Stop bit, 28800 baud\r\n")
    filler = offset - len(head) - len(before)
    assert filler >= 2
    return head + b"x" * (filler - 2) + b"\r\n" + before + line + b"      * Logged off\r\n"


def big_log(size):
    """Calls of lines whose lengths wander, so that the markers fall at every offset within a
    read block, for `size` bytes; the last call is a new user's, its marker line across the
    boundary of two of the DOS program's blocks and of two of the Linux build's."""
    rng = random.Random(7)
    pieces = []
    length = 0
    while length < size:
        call = (b"------------------ Call at 9:00 ------------------\r\n"
                b"      * 8 Databits, No parity, 1 Stop bit, 28800 baud\r\n"
                + (b"      * New user account created\r\n" if rng.random() < 0.3 else b"")
                + b"      * Read " + b"m" * rng.randrange(0, 300) + b"\r\n")
        pieces.append(call)
        length += len(call)
    text = b"".join(pieces)
    both = math.lcm(DOS_BLOCK, LINUX_BLOCK)
    boundary = (len(text) // both + 1) * both
    filler = boundary - 9 - 2 - len(text)
    return (text + b"x" * filler + b"\r\n" + b"      * New user account created\r\n"
            + b"      * Logged off\r\n")


def big_log_case(directory):
    hosts.write(os.path.join(directory, LOG3), big_log(BIG_LOG))


def old_entries():
    rule = b"-" * 80 + b"\r\n"
    return (b"Sat  1/4/25 - 09:05:03\r\n     * Configuration file not found.\r\n" + rule
            + b"Sun  2/4/25 - 10:00:00\r\n     * Statistics out of range (greater than "
            b"9,999,999).\r\n" + rule)


def month_before():
    month = hosts.current_month()
    return 12 if month == 1 else month - 1


def boundary_logs(prefix, block):
    """Logs by case name, `prefix` and what the case holds: a CR at the end of a block of
    `block` bytes, and what follows at the start of the next."""
    return {
        prefix + "0": log_with_marker_at(block),
        prefix + "1": log_with_marker_at(block - 1),
        prefix + "9": log_with_marker_at(block - 9),
        prefix + "17": log_with_marker_at(block - 17),
        prefix + "18": log_with_marker_at(block - 18),
        prefix + "19": log_with_marker_at(block - 19),
        prefix + "CRLF": log_with_marker_at(block + 1, before=b"\r\n"),
        prefix + "CR": log_with_marker_at(block, before=b"\r"),
        # A lone LF is a character: the marker after it starts no line, and the call before
        # decides.
        prefix + "LF": log_with_marker_at(block, before=b"y\n"),
        # The text ends at the Ctrl-Z, on the block's first byte, before the new user's marker.
        prefix + "CTLZ": log_with_marker_at(block + 1, before=b"\x1a"),
        # Settings marker across the boundary after a new user's call: the last call was not
        # new.
        prefix + "SET": hosts.activity_log([True]) + log_with_marker_at(
            block - 7, new_user=False)[len(marker_call(False)):],
    }


# At the DOS program's block, and at 4 KiB, the block it once read, now inside its first.
BOUNDARY_LOGS = {**boundary_logs("BLK", DOS_BLOCK), **boundary_logs("BND", 4096)}

# Directory under C: -> (how the host differs from lay_out, environment, number of runs).
CASES = {
    # The configuration file.
    "CFGGARB": (files(**{"QUORVELN.CFG": garbage(4096, 1)}), NODE_3, 1),
    "CFGNULS": (files(**{"QUORVELN.CFG": bytes(4096)}), NODE_3, 1),
    "CFGCTLZ": (files(**{"QUORVELN.CFG": b"\x1a" + config()}), NODE_3, 1),
    "CFGLONEZ": (files(**{"QUORVELN.CFG": b"\x1a"}), NODE_3, 1),
    "CFGHUGE": (files(**{"QUORVELN.CFG": b"A" * HUGE_LINE}), NODE_3, 1),
    "CFGHUGE1": (files(**{"QUORVELN.CFG": b"THE BOARD" + b"x" * HUGE_LINE + config()[9:]}),
                 NODE_3, 1),
    "CFGNULD": (files(**{"QUORVELN.CFG": hosts.crlf_lines(
        ["THE BOARD", "Daily", "host/\0/", "logs/", "T.BBS", "P.BBS"])}), NODE_3, 1),
    "CFGNULB": (files(**{"QUORVELN.CFG": config(board="THE\0BOARD")}), NODE_3, 1),
    "CFG3": (files(**{"QUORVELN.CFG": hosts.crlf_lines(["THE BOARD", "Daily", "host/"])}),
             NODE_3, 1),
    "CFG7": (files(**{"QUORVELN.CFG": config() + b"SEVENTH\r\n"}), NODE_3, 1),
    "CFGNOEND": (files(**{"QUORVELN.CFG": config()[:-2]}), NODE_3, 1),
    "CFGCR": (files(**{"QUORVELN.CFG": config().replace(b"\r\n", b"\r")}), NODE_3, 1),
    "CFGLF": (files(**{"QUORVELN.CFG": config().replace(b"\r\n", b"\n")}), NODE_3, 1),
    # The colour file.
    "CLRGARB": (files(**{"QuorVeln.CLR": garbage(4096, 2)}), NODE_3, 1),
    "CLRNULS": (files(**{"QuorVeln.CLR": bytes(4096)}), NODE_3, 1),
    "CLRHUGE": (files(**{"QuorVeln.CLR": b"1" + b"x" * HUGE_LINE + b"\r\n"
                         + hosts.crlf_lines(["C", "7", "9", "3", "4", "E"])}), NODE_3, 1),
    "CLRNOEND": (files(**{"QuorVeln.CLR": b"3" * HUGE_LINE}), NODE_3, 1),
    "CLR3": (files(**{"QuorVeln.CLR": hosts.crlf_lines(["4", "C", "E"])}), NODE_3, 1),
    "CLRODD": (files(**{"QuorVeln.CLR": hosts.crlf_lines(["a", " 1", "G", "f", "", "9x", "0"])}),
               NODE_3, 1),
    "CLRLONEZ": (files(**{"QuorVeln.CLR": b"\x1a"}), NODE_3, 1),
    # Both pages in one file, the Ctrl-Z colour codes in the last 128 bytes of the first page.
    "CLRZONE": (files(**{"QuorVeln.CLR": b"\x1a", "QUORVELN.CFG": config(
        "STATS.BBS", "STATS.BBS", "THE BOARD" + "X" * 39)}), NODE_3, 1),
    "CLRZONE2": (files(**{"QuorVeln.CLR": b"\x1a", "QUORVELN.CFG": config(
        "STATS.BBS", "STATS.BBS")}), NODE_3, 2),
    # The activity log.
    "ACTGARB": (files(**{"logs/ACTIVITY.003": garbage(200000, 3)}), NODE_3, 1),
    "ACTNULS": (files(**{"logs/ACTIVITY.003": bytes(200000)}), NODE_3, 1),
    "ACTHUGE": (files(**{"logs/ACTIVITY.003": b"x" * HUGE_LINE}), NODE_3, 1),
    "ACTHUGNU": (files(**{"logs/ACTIVITY.003": marker_call(True) + b"x" * HUGE_LINE}),
                 NODE_3, 1),
    "ACTCTLZ": (files(**{"logs/ACTIVITY.003": b"\x1a" + marker_call(True)}), NODE_3, 1),
    "ACTLONEZ": (files(**{"logs/ACTIVITY.003": b"\x1a"}), NODE_3, 1),
    "ACTEMPTY": (files(**{"logs/ACTIVITY.003": b""}), NODE_3, 1),
    "ACTBIG": (big_log_case, NODE_3, 1),
    # The host's records.
    "WILD255X": (wild_255(b"X"), NODE_3, 1),
    "WILD255N": (wild_255(b"\0"), NODE_3, 1),
    "WILDGARB": (files(**{"host/MAKEWILD.DAT": garbage(5379, 4)}), NODE_3, 1),
    "WILDSHRT": (files(**{"host/MAKEWILD.DAT": hosts.host_config_record("stats/")[:240]}),
                 NODE_3, 1),
    "NEGTOT": (stats((-2 ** 31, -1, -9999999, -10000000)), NODE_3, 1),
    "TENMIL": (stats((12345, 42, 250, 10000000)), NODE_3, 1),
    "NINES": (stats((9999999, 9999999, 9999999, 9999999), (65535, 65535, 65535, 65535)),
              NODE_3, 1),
    "INTMAX": (stats((2 ** 31 - 1, 42, 250, 5)), NODE_3, 1),
    "ALLONES": (files(**{"stats/NODEINFO.DAT": b"\xff" * hosts.HOST_STATS_SIZE}), NODE_3, 1),
    "STATGARB": (files(**{"stats/NODEINFO.DAT": garbage(hosts.HOST_STATS_SIZE, 5)}), NODE_3, 1),
    "STATLONG": (files(**{"stats/NODEINFO.DAT": hosts.host_stats_record() + garbage(5000, 9)}),
                 NODE_3, 1),
    "WILDLONG": (files(**{"host/MAKEWILD.DAT": hosts.host_config_record("stats/")
                          + garbage(5000, 10)}), NODE_3, 1),
    "STATSHRT": (files(**{"stats/NODEINFO.DAT": hosts.host_stats_record()[:60]}), NODE_3, 1),
    # Display paths.
    "DISPDIR1": (files(**{"QUORVELN.CFG": config("logs", "PERIOD.BBS")}), NODE_3, 1),
    "DISPDIR2": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "logs")}), NODE_3, 1),
    "DISPEMP1": (files(**{"QUORVELN.CFG": config("", "PERIOD.BBS")}), NODE_3, 1),
    "DISPEMP2": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "")}), NODE_3, 1),
    "DISPSP": (files(**{"QUORVELN.CFG": config("TOTALS.BBS   ", "PERIOD.BBS")}), NODE_3, 1),
    "DISPSP2": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "TOTALS.BBS ")}), NODE_3, 1),
    "DISPMIS1": (files(**{"QUORVELN.CFG": config("NOWHERE\\TOTALS.BBS")}), NODE_3, 1),
    "DISPMIS2": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "NOWHERE\\PERIOD.BBS")}),
                 NODE_3, 1),
    "DISPMIS3": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "NOWHERE/PERIOD.BBS")}),
                 NODE_3, 1),
    "DISPNUL1": (files(**{"QUORVELN.CFG": config("NUL", "PERIOD.BBS")}), NODE_3, 1),
    "DISPNUL2": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "NUL")}), NODE_3, 1),
    "DISPNUL3": (files(**{"QUORVELN.CFG": config("NUL", "NUL")}), NODE_3, 1),
    "DISPCON": (files(**{"QUORVELN.CFG": config("CON", "PERIOD.BBS")}), NODE_3, 1),
    # Display paths naming the run's own files, run twice: the second run reads what the first
    # wrote there.
    "DISPCFG": (files(**{"QUORVELN.CFG": config("QUORVELN.CFG")}), NODE_3, 2),
    "DISPDAT": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "QUORVELN.DAT")}), NODE_3, 2),
    "DISPERR": (files(**{"QUORVELN.CFG": config("QUORVELN.ERR", "STATS\\NODEINFO.DAT")}),
                NODE_3, 2),
    "DISPLOG": (files(**{"QUORVELN.CFG": config("logs\\ACTIVITY.003")}), NODE_3, 2),
    "DISPLCK": (files(**{"QUORVELN.CFG": config("QUORVELN.LCK", "QUORVELN.ELK")}), NODE_3, 2),
    "DISPTMP": (files(**{"QUORVELN.CFG": config("QUORVELN.TMP", "host\\MAKEWILD.DAT")}),
                NODE_3, 2),
    # Drives: Q: is none, and C: is the drive the host is on (QUORVELN_DRIVE_C for Linux).
    "DRIVEQ1": (files(**{"QUORVELN.CFG": config("Q:\\TOTALS.BBS")}), NODE_3, 1),
    "DRIVEQ2": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "Q:\\PERIOD.BBS")}), NODE_3, 1),
    "DRIVEQH": (files(**{"QUORVELN.CFG": config(host="Q:\\HOST\\")}), NODE_3, 1),
    "DRIVEQL": (files(**{"QUORVELN.CFG": config(logs="Q:\\")}), NODE_3, 1),
    "ABSPATH": (files(**{
        "QUORVELN.CFG": config("C:\\ABSPATH\\TOTALS.BBS", "c:\\abspath\\period.bbs",
                               host="C:\\ABSPATH\\HOST\\", logs="C:\\ABSPATH\\LOGS\\"),
        "host/MAKEWILD.DAT": hosts.host_config_record("C:\\ABSPATH\\STATS\\")}), NODE_3, 1),
    "PBACK": (files(**{"QUORVELN.CFG": config("DISP\\T.BBS", "DISP\\P.BBS", host="host\\",
                                          logs="logs\\"), "DISP/KEEP": b""}), NODE_3, 1),
    "PDOTS": (files(**{"QUORVELN.CFG": config(".\\T.BBS", "host\\..\\P.BBS", host=".\\host\\",
                                          logs="host\\..\\logs\\")}), NODE_3, 1),
    "PLONG": (files(**{"QUORVELN.CFG": config("TOTALSPAGE.BBS", "PERIOD.BBSX")}), NODE_3, 1),
    "PNULEXT": (files(**{"QUORVELN.CFG": config("NUL.BBS", "PERIOD.BBS")}), NODE_3, 1),
    "PSPACE": (files(**{"QUORVELN.CFG": config("MY T.BBS", "PERIOD.BBS")}), NODE_3, 1),
    "PWILD": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "P?.BBS")}), NODE_3, 1),
    "PHIGH": (files(**{"QUORVELN.CFG": config("TOTALS.BBS", "P\u00c4.BBS")}), NODE_3, 1),
    "PDRIVE": (files(**{"QUORVELN.CFG": config("C:T.BBS", "PERIOD.BBS")}), NODE_3, 1),
    "PCASE": (files(**{"totals.bbs": b"old", "QUORVELN.CFG": config("TOTALS.BBS", "period.BBS")}),
              NODE_3, 1),
    "NODE0": (files(**{"logs/ACTIVITY.000": marker_call(True)}), {"WCNODEID": "0"}, 1),
    "NODE003": (files(**{"logs/ACTIVITY.003": marker_call(True)}), {"WCNODEID": "003"}, 1),
    "NODENEG": (files(**{"logs/ACTIVITY.0-1": marker_call(True)}), {"WCNODEID": "-1"}, 1),
    # Odd node numbers: each finds its own log, or logs that it has none.
    "NODEUNS": (files(**{"logs/ACTIVITY.001": marker_call(True)}), {}, 1),
    "NODE7": (files(**{"logs/ACTIVITY.007": marker_call(True)}), {"WCNODEID": "7"}, 1),
    "NODE1234": (files(**{"logs/ACTIVITY.123": marker_call(True)}), {"WCNODEID": "1234"}, 1),
    "NODEA": (files(**{"logs/ACTIVITY.00A": marker_call(True)}), {"WCNODEID": "A"}, 1),
    "NODE9": ((lambda d: None), {"WCNODEID": "9"}, 1),
    "NODELOWA": (files(**{"logs/ACTIVITY.00A": marker_call(True)}), {"WCNODEID": "a"}, 1),
    # Names that hold the variable's name, and a long value, before the variable itself.
    "NODENEAR": (files(**{"logs/ACTIVITY.009": marker_call(True)}),
                 {"XWCNODEID": "9", "WCNODEIDX": "8", "LONGVAR": "v" * 100, "WCNODEID": "3"}, 1),
    # The tally and the error log.
    "MONTH": (files(**{"QUORVELN.DAT": hosts.tally_record(40, month_before())}), NODE_3, 1),
    "TALLYMAX": (files(**{"QUORVELN.DAT": hosts.tally_record(65535)}), NODE_3, 1),
    "TALLYBIG": (files(**{"QUORVELN.DAT": hosts.tally_record(9) + b"more after the record"}),
                 NODE_3, 1),
    "RECOVER": (removed("QUORVELN.DAT", then=files(**{"QUORVELN.TMP": hosts.tally_record(6)})),
                NODE_3, 1),
    "RECOVCUT": (removed("QUORVELN.DAT", then=files(**{"QUORVELN.TMP": b"\x06\x00"})),
                 NODE_3, 1),
    "TMPLEFT": (files(**{"QUORVELN.TMP": hosts.tally_record(30)}), NODE_3, 1),
    "NOTALLY": (removed("QUORVELN.DAT"), NODE_3, 2),
    "ERRLOG": (removed("host/MAKEWILD.DAT", then=files(**{"QUORVELN.ERR": old_entries()})),
               NODE_3, 2),
    "ERRLOGZ": (removed("QUORVELN.CFG", then=files(**{"QUORVELN.ERR": old_entries() + b"\x1a"})),
                NODE_3, 1),
}
CASES.update({name: (files(**{"logs/ACTIVITY.003": log}), NODE_3, 1)
              for name, log in BOUNDARY_LOGS.items()})


def directory_in_place_of(name):
    def prepare(directory):
        path = os.path.join(directory, *name.split("/"))
        if os.path.exists(path):
            os.remove(path)
        os.makedirs(path)
    return prepare


# A directory where a file of the run is looked for or made, and files with nothing in them.
CASES.update({
    "DIRCFG": (directory_in_place_of("QUORVELN.CFG"), NODE_3, 1),
    "DIRWILD": (directory_in_place_of("host/MAKEWILD.DAT"), NODE_3, 1),
    "DIRINFO": (directory_in_place_of("stats/NODEINFO.DAT"), NODE_3, 1),
    "DIRLOG": (directory_in_place_of("logs/ACTIVITY.003"), NODE_3, 1),
    "DIRCLR": (directory_in_place_of("QuorVeln.CLR"), NODE_3, 1),
    "DIRTALLY": (directory_in_place_of("QUORVELN.DAT"), NODE_3, 1),
    "DIRTMP": (directory_in_place_of("QUORVELN.TMP"), NODE_3, 1),
    "DIRLCK": (directory_in_place_of("QUORVELN.LCK"), NODE_3, 1),
    "DIRERR": (removed("QUORVELN.CFG", then=directory_in_place_of("QUORVELN.ERR")), NODE_3, 1),
    "DIRELK": (removed("QUORVELN.CFG", then=directory_in_place_of("QUORVELN.ELK")), NODE_3, 1),
    "EMPTYCFG": (files(**{"QUORVELN.CFG": b""}), NODE_3, 1),
    "EMPTYCLR": (files(**{"QuorVeln.CLR": b""}), NODE_3, 1),
    "EMPTWILD": (files(**{"host/MAKEWILD.DAT": b""}), NODE_3, 1),
    "EMPTINFO": (files(**{"stats/NODEINFO.DAT": b""}), NODE_3, 1),
    "EMPTYERR": (removed("QUORVELN.CFG", then=files(**{"QUORVELN.ERR": b""})), NODE_3, 1),
    # Megabytes of entries, then an editor's end-of-file mark and what it left after it.
    "ERRHUGE": (removed("QUORVELN.CFG", then=files(**{
        "QUORVELN.ERR": old_entries() * (5 * MIB // len(old_entries())) + b"\x1a" * 2
        + b"left after the mark"})), NODE_3, 1),
    # Pages of an earlier run, longer than this run's: each is rewritten whole.
    "OLDPAGES": (files(**{"TOTALS.BBS": garbage(100000, 6), "PERIOD.BBS": garbage(100000, 7)}),
                 NODE_3, 1),
    "OLDSTATS": (files(**{"STATS.BBS": garbage(100000, 8),
                          "QUORVELN.CFG": config("STATS.BBS", "STATS.BBS")}), NODE_3, 1),
    "ERRMIDZ": (removed("QUORVELN.CFG", then=files(**{
        "QUORVELN.ERR": old_entries() + b"\x1a" + b"left after the mark" + b"\x1a" * 3})),
        NODE_3, 1),
})

# Cases run with a command line, their standard output sent to OUTPUT.TXT (the DOS program
# ends its lines with CR LF, the Linux build with LF alone). The DOS program writes its messages
# to standard output too, where the Linux build uses standard error, and its help leaves out
# the drive variables only the Linux build reads.
COMMAND_LINES = {
    "ARGVER": "--version",
    "ARGHELP": "--help",
    "ARGHELP2": "--help more",
    "ARGWORDS": "NODE 3 /Y",
    "ARGQUERY": "/?",
}
OUTPUT = "OUTPUT.TXT"
CASES.update({name: ((lambda d: None), NODE_3, 1) for name in COMMAND_LINES})

# Where DOSBox, which is not DOS, answers a call otherwise than DOS does: the program passes
# DOS's answer on as its exit code, so there the exit codes differ, and only there.
DOSBOX_EXIT_CODES = {
    # DOS refuses to create a file over a directory with 5 (access denied); DOSBox says 2.
    "DISPDIR2": [2],
    "DIRTMP": [2],
    # A missing directory is 3 (path not found) in DOS; DOSBox says 2 when the path has "/".
    "DISPMIS3": [2],
    # DOSBox takes no character above 127 in a name (DOS does): "path not found".
    "PHIGH": [3],
}

# Display files that DOS keeps under another name than the Linux build: Linux name -> DOS name,
# None where the DOS program makes no file. A Linux name that starts with "../" is a file
# beside the case's directory.
NAMED_OTHERWISE = {
    # DOS cuts a name to 8 characters and its extension to 3.
    "PLONG": {"TOTALSPAGE.BBS": "TOTALSPA.BBS", "PERIOD.BBSX": "PERIOD.BBS"},
    # DOSBox drops the spaces inside a name; DOS would keep them.
    "PSPACE": {"MY T.BBS": "MYT.BBS"},
    # DOSBox's run ends at that name, before the end where the scan's resume record is made.
    "PHIGH": {"P\udc8e.BBS": None, "QUORVELN.SCN": None},
    # A drive without a directory is the drive's current directory in DOS, the case's own; for
    # the Linux build, which has no current directory per drive, it is the drive's top.
    "PDRIVE": {"../T.BBS": "T.BBS"},
}

# DOS's devices as display files (NUL.BBS is NUL too in DOS), which a run refuses at once as no
# file: on Linux these names are ordinary files, so the Linux build's copy of each case names a
# device of Linux's instead, which it refuses the same way.
LINUX_CONFIGS = {
    "DISPNUL1": config("/dev/null", "PERIOD.BBS"),
    "DISPNUL2": config("TOTALS.BBS", "/dev/null"),
    "DISPNUL3": config("/dev/null", "/dev/null"),
    "DISPCON": config("/dev/null", "PERIOD.BBS"),
    "PNULEXT": config("/dev/null", "PERIOD.BBS"),
}

# The worst inputs for the heap and the stack: the longest lines every reader takes in, the
# longest name in the error log, both pages in one file, the biggest log, a run-time error with
# its message, the out-of-range entry.
MEMORY_CASES = ["CFGHUGE1", "CLRHUGE", "CLRZONE", "CLRZONE2", "WILD255X", "ACTBIG", "DISPSP2",
                "ERRLOG", "DISPMIS2", "DISPDIR1", "TENMIL", "NODENEAR", "ERRHUGE"]
MEMORY_CASE_EXIT_CODES = {"DISPMIS2": 3}


STAMPED_LOCK_FILES = {"QUORVELN.LCK", "QUORVELN.ELK"}
LOCK_STAMP_SIZE = 4


def product_files(directory):
    """Relative path in capitals -> bytes of every file a run may write or leave. DOS keeps
    names in capitals (DOSBox makes them so on the Linux side), where the Linux build makes a
    file under the name as the configuration wrote it."""
    found = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            data = hosts.read(path)
            if name == "QUORVELN.ERR":
                data = masked_log(data)
            # Without SHARE a lock file holds its last holder's stamp, the time it took the lock;
            # the Linux build locks the file itself and writes nothing into it.
            if name.upper() in STAMPED_LOCK_FILES and len(data) == LOCK_STAMP_SIZE:
                data = b""
            found[os.path.relpath(path, directory).upper()] = data
    return found


def run_linux(program, directory, environment, arguments=None):
    env = {k: v for k, v in os.environ.items() if k != "WCNODEID"}
    env.update(environment)
    # The copies of the cases stand side by side as they do on the DOS program's drive C:.
    env["QUORVELN_DRIVE_C"] = os.path.dirname(directory)
    command = [program] + (arguments.split() if arguments is not None else [])
    run = subprocess.run(command, cwd=directory, env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=120)
    if arguments is not None:
        hosts.write(os.path.join(directory, OUTPUT), as_dos_writes_it(run.stdout + run.stderr))
    return run.returncode


def as_dos_writes_it(output):
    """The Linux build's output of a command line as the DOS program writes it: CR LF line ends,
    and the help without the lines on QUORVELN_DRIVE_A to _Z, which end it."""
    lines = output.split(b"\n")
    drives = [i for i, line in enumerate(lines) if line.startswith(b"  QUORVELN_DRIVE_")]
    if drives:
        lines = lines[:drives[0]] + [b""]
    return b"\r\n".join(lines)


def dos_command(name):
    if name not in COMMAND_LINES:
        return "C:\\QUORVELN.EXE"
    return f"C:\\QUORVELN.EXE {COMMAND_LINES[name]} >{OUTPUT}"


def groups_of(names, count):
    names = list(names)
    return [names[i::count] for i in range(count)]


class DosHostileRunTest(unittest.TestCase):
    LAUNCHES = 4

    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-hostile-run-")
        cls.linux = os.path.join(cls.temp.name, "linux")
        cls.exit_codes = {}
        cls.screens = {}
        cls.mounts = {}
        cls.failed_launches = {}
        groups = groups_of(CASES, cls.LAUNCHES)
        with concurrent.futures.ThreadPoolExecutor(len(groups)) as pool:
            list(pool.map(cls.launch, range(len(groups)), groups))

    @classmethod
    def launch(cls, index, names):
        mount = os.path.join(cls.temp.name, f"c{index}")
        steps = []
        for name in names:
            prepare, environment, runs = CASES[name]
            directory = os.path.join(mount, name)
            lay_out(directory)
            prepare(directory)
            shutil.copytree(directory, os.path.join(cls.linux, name))
            if name in LINUX_CONFIGS:
                with open(os.path.join(cls.linux, name, "QUORVELN.CFG"), "wb") as out:
                    out.write(LINUX_CONFIGS[name])
            cls.mounts[name] = mount
            steps += [Step(name, dos_command(name), environment, COLOUR_SCREEN)] * runs
        shutil.copy(harness.dos_program(), os.path.join(mount, "QUORVELN.EXE"))
        try:
            results = harness.run_in_dosbox(mount, steps, timeout=300)
        except RuntimeError as error:
            for name in names:
                cls.failed_launches[name] = str(error)
            return
        for step, result in zip(steps, results):
            cls.exit_codes.setdefault(step.directory, []).append(result.exit_code)
            cls.screens.setdefault(step.directory, []).append(result.screen or b"")

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_every_case_writes_what_the_linux_build_writes(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        for name, (_, environment, runs) in CASES.items():
            with self.subTest(name):
                self.assertNotIn(name, self.failed_launches,
                                 self.failed_launches.get(name))
                directory = os.path.join(self.linux, name)
                codes = [run_linux(linux, directory, environment, COMMAND_LINES.get(name))
                         for _ in range(runs)]
                self.assertEqual(self.exit_codes[name], DOSBOX_EXIT_CODES.get(name, codes))
                dos_files = product_files(os.path.join(self.mounts[name], name))
                linux_files = product_files(directory)
                if name in LINUX_CONFIGS:
                    dos_files.pop("QUORVELN.CFG")
                    linux_files.pop("QUORVELN.CFG")
                for linux_name, dos_name in NAMED_OTHERWISE.get(name, {}).items():
                    if linux_name.startswith("../"):
                        linux_bytes = hosts.read(os.path.join(directory, linux_name))
                    else:
                        linux_bytes = linux_files.pop(linux_name)
                    if dos_name is not None:
                        self.assertTrue(dos_files.pop(dos_name) == linux_bytes, dos_name)
                self.assertEqual(sorted(dos_files), sorted(linux_files))
                for path in linux_files:
                    self.assertTrue(dos_files[path] == linux_files[path],
                                    f"{path}: DOS {len(dos_files[path])} bytes, Linux "
                                    f"{len(linux_files[path])} bytes differ")

    def test_no_run_is_stopped_by_its_runtime(self):
        for name, screens in self.screens.items():
            for screen in screens:
                text = bytes(screen[0::2])
                for stop in RUNTIME_STOPS:
                    self.assertNotIn(stop, text, name)


def memory_program():
    """QVMEMORY.EXE, built beside QUORVELN.EXE: the same program, writing down its peaks."""
    program = harness.dos_program()
    path = program and os.path.join(os.path.dirname(program), "QVMEMORY.EXE")
    return path if path and os.path.exists(path) else None


class DosMemoryTest(unittest.TestCase):
    """The heap and the stack of runs on the worst inputs, as QVMEMORY.EXE writes them down."""

    def test_worst_inputs_stay_inside_the_heap_and_the_stack(self):
        reason = harness.why_dos_program_cannot_run()
        if reason is None and memory_program() is None:
            reason = "QVMEMORY.EXE is not built"
        if reason:
            self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="dos-memory-") as mount:
            shutil.copy(memory_program(), os.path.join(mount, "QVMEMORY.EXE"))
            steps = []
            for name in MEMORY_CASES:
                prepare, environment, runs = CASES[name]
                directory = os.path.join(mount, name)
                lay_out(directory)
                prepare(directory)
                steps.append(Step(name, "C:\\QVMEMORY.EXE", environment))
            results = harness.run_in_dosbox(mount, steps, timeout=300)
            for name, result in zip(MEMORY_CASES, results):
                with self.subTest(name):
                    self.assertEqual(result.exit_code, MEMORY_CASE_EXIT_CODES.get(name, 0))
                    report = hosts.read(os.path.join(mount, name, "QVMEMORY.TXT")).decode()
                    print(f"{name}: {' / '.join(report.splitlines())}")
                    heap, heap_size, stack, stack_size = map(int, re.findall(r"\d+", report))
                    self.assertLess(heap, heap_size, report)
                    # A stack used to its last byte has run on into the heap below it.
                    self.assertLess(stack, stack_size, report)


if __name__ == "__main__":
    harness.main()
