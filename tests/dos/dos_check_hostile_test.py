"""QVCHECK.EXE on hostile hosts: configuration files cut, overlong or odd, host records short or
in the wrong place, odd node numbers, odd logs, tallies and colour files, display files onto the
run's own files, and two faults at once. On each, the check's verdict, exit code, entry and
"leaves:" lines are held against what QUORVELN.EXE then does on a copy of the same host, in one
DOSBox and in one batch of FreeDOS runs, and against the Linux check where the systems answer
alike.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos
from dos_check_test import (FORESEEN_EXIT_CODE, LINUX_LEAVES, REPORT, VERDICT, assert_leaves,
                            files_left, host_files, host_name, unwrapped)
from dos_whole_run_test import with_file, without, worked_example
from dosbox_harness import Step

PROGRAMS = "QV"
OUTPUT = "OUT"
WORKED_LINES = ["THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"]


def config_bytes(data):
    """The worked example with QUORVELN.CFG holding `data`."""
    return with_file("QUORVELN.CFG", data)


def config_lines(**changed):
    """The worked example's configuration with lines replaced by index (line1=... to line6=...),
    each given as the bytes written before its CR LF."""
    lines = [line.encode("cp437") for line in WORKED_LINES]
    for key, value in changed.items():
        lines[int(key[4:]) - 1] = value
    return config_bytes(b"".join(line + b"\r\n" for line in lines))


def node_info_dir(text):
    """The worked example with MAKEWILD.DAT naming NODEINFO.DAT's directory as `text`."""
    return with_file(os.path.join("host", "MAKEWILD.DAT"), hosts.host_config_record(text))


def made(*steps):
    """The worked example, then each of `steps` (a function of the host directory)."""
    def prepare(host):
        worked_example()(host)
        for step in steps:
            step(host)
    return prepare


def directory(*parts):
    """A step: the file `parts` replaced by a directory of that name."""
    def step(host):
        path = os.path.join(host, *parts)
        if os.path.isfile(path):
            os.remove(path)
        os.makedirs(path)
    return step


def file(data, *parts):
    return lambda host: hosts.write(os.path.join(host, *parts), data)


def gone(*parts):
    return lambda host: os.remove(os.path.join(host, *parts))


# A lock's stamp whose holder let go but could not remove the directory: a run takes it at once.
LET_GO = bytes([1, 2, 3, 4, 5, 0, 1])
OLD_ENTRY = (b"Sat  1/4/25 - 09:05:03\r\n     * Configuration file not found.\r\n" + b"-" * 80
             + b"\r\n")

# Directory prefix (at most 6 letters) -> (how the host is laid out, WCNODEID or None).
CASES = {
    # The configuration file: empty, only line ends, only Ctrl-Z, short, a directory, lines
    # with trailing spaces or Ctrl-Z, past each field's capacity and past 255.
    "CFEMPT": (config_bytes(b""), "3"),
    "CFCRLF": (config_bytes(b"\r\n" * 6), "3"),
    "CFCTLZ": (config_bytes(b"\x1a"), "3"),
    "CF3LIN": (config_bytes(b"THE BOARD\r\nDaily\r\nhost/\r\n"), "3"),
    "CF5LIN": (config_bytes(b"B\r\nDaily\r\nhost/\r\nlogs/\r\nTOTALS.BBS\r\n"), "3"),
    "CFNOLE": (config_bytes(b"B\r\nNONE\r\nhost/\r\nlogs/\r\nTOTALS.BBS"), "3"),
    "CFLF": (config_bytes(b"B\nDaily\nhost/\nlogs/\nTOTALS.BBS\nPERIOD.BBS\n"), "3"),
    "CFDIR": (made(directory("QUORVELN.CFG")), "3"),
    "CFHSP": (config_lines(line3=b"host/ "), "3"),
    "CFASP": (config_lines(line4=b"logs/  "), "3"),
    "CFZMID": (config_bytes(b"B\r\nDaily\r\nhost/\x1a\r\nlogs/\r\nT.BBS\r\nP.BBS\r\n"), "3"),
    "CFZEND": (config_lines(line6=b"PERIOD.BBS\x1a"), "3"),
    "CFLBRD": (config_lines(line1=b"B" * 300), "3"),
    "CFLPER": (config_lines(line2=b"Daily" + b" " * 20 + b"X"), "3"),
    "CFLHST": (config_lines(line3=b"host/" + b"x" * 70), "3"),
    "CFLACT": (config_lines(line4=b"logs/" + b"x" * 300), "3"),
    "CFLD1": (config_lines(line5=b"T" * 81), "3"),
    "CFLD2": (config_lines(line6=b"P" * 300), "3"),
    "CFLD1X": (config_lines(line5=b"\\".join([b"D"] * 40) + b"\\T.BBS"), "3"),
    "CFEMD1": (config_lines(line5=b""), "3"),
    "CFTAB": (config_lines(line5=b"TOTALS.BBS\t"), "3"),
    "CFNUL": (config_lines(line5=b"TOT\x00ALS.BBS"), "3"),
    "CFCR": (config_bytes(b"B\rDaily\rhost/\rlogs/\rT.BBS\rP.BBS\r"), "3"),
    "CFLFCR": (config_bytes(b"B\n\rDaily\n\rhost/\n\rlogs/\n\rT.BBS\n\rP.BBS\n\r"), "3"),
    "CFNONS": (config_lines(line2=b"NONE "), "3"),
    "CFLEAD": (config_lines(line5=b" TOTALS.BBS"), "3"),
    "CFADRV": (config_lines(line4=b"Q:\\"), "3"),
    "CFHDRV": (config_lines(line3=b"Q:\\"), "3"),
    "CFHNUL": (config_lines(line3=b"NUL\\"), "3"),
    "CFH2BS": (config_lines(line3=b"host\\\\"), "3"),
    # The host's records: short, empty, directories, missing, and NODEINFO.DAT's directory odd.
    "MWSHRT": (with_file(os.path.join("host", "MAKEWILD.DAT"), b"\x00" * 200), "3"),
    "MWEMPT": (with_file(os.path.join("host", "MAKEWILD.DAT"), b""), "3"),
    "MWDIR": (made(directory("host", "MAKEWILD.DAT")), "3"),
    "MWNONE": (without("host", "MAKEWILD.DAT"), "3"),
    "MWLONG": (with_file(os.path.join("host", "MAKEWILD.DAT"),
                         hosts.host_config_record("stats/") + b"x" * 100), "3"),
    "NISHRT": (with_file(os.path.join("stats", "NODEINFO.DAT"), hosts.host_stats_record()[:60]),
               "3"),
    "NIEMPT": (with_file(os.path.join("stats", "NODEINFO.DAT"), b""), "3"),
    "NIDIR": (made(directory("stats", "NODEINFO.DAT")), "3"),
    "NINONE": (without("stats", "NODEINFO.DAT"), "3"),
    "NDEMPT": (node_info_dir(""), "3"),
    "NDNOBS": (node_info_dir("stats"), "3"),
    "NDDRV": (node_info_dir("Q:\\"), "3"),
    "NDLONG": (node_info_dir("stats\\" + "." * 90), "3"),
    "NDSPC": (node_info_dir("stats\\ "), "3"),
    "ND80": (node_info_dir("S" * 80), "3"),
    "NDHERE": (made(file(hosts.host_stats_record(), "NODEINFO.DAT"),
                    file(hosts.host_config_record(""), "host", "MAKEWILD.DAT")), "3"),
    # WCNODEID unset, 0, four digits, letters, with a sign.
    "NODNON": (made(file(hosts.activity_log([True]), "logs", "ACTIVITY.001")), None),
    "NOD0": (made(file(hosts.activity_log([True]), "logs", "ACTIVITY.000")), "0"),
    "NOD4": (made(file(hosts.activity_log([True]), "logs", "ACTIVITY.234")), "1234"),
    "NODLET": (worked_example(), "AB"),
    "NODNEG": (worked_example(), "-3"),
    "NOD003": (worked_example(), "003"),
    "NODSP": (worked_example(), "3 "),
    "NOD999": (made(file(hosts.activity_log([True]), "logs", "ACTIVITY.999")), "999"),
    # The node's log: empty, only Ctrl-Z, huge, a Ctrl-Z in the middle.
    "LGEMPT": (made(file(b"", "logs", "ACTIVITY.003")), "3"),
    "LGCTLZ": (made(file(b"\x1a", "logs", "ACTIVITY.003")), "3"),
    "LGHUGE": (made(file(hosts.activity_log([False, True] * 1500), "logs", "ACTIVITY.003")), "3"),
    "LGZMID": (made(file(hosts.activity_log([True]) + b"\x1a" + hosts.activity_log([False]),
                         "logs", "ACTIVITY.003")), "3"),
    "LGNOEN": (made(file(b"      * New user account created", "logs", "ACTIVITY.003")), "3"),
    # The tally: long, from another month, a month past 12; a leftover temporary alone, empty or
    # short.
    "DTLONG": (with_file("QUORVELN.DAT", hosts.tally_record(6) + b"\x00" * 10), "3"),
    "DTMON": (with_file("QUORVELN.DAT", hosts.tally_record(6, hosts.current_month() % 12 + 1)),
              "3"),
    "DTM13": (with_file("QUORVELN.DAT", hosts.tally_record(6, 13)), "3"),
    "DTDIR": (made(directory("QUORVELN.DAT")), "3"),
    "DTM0": (with_file("QUORVELN.DAT", hosts.tally_record(6, 0)), "3"),
    "DTTPD": (made(directory("QUORVELN.DAT"), directory("QUORVELN.TMP")), "3"),
    "TPDIR": (made(gone("QUORVELN.DAT"), directory("QUORVELN.TMP")), "3"),
    "TPEMPT": (made(gone("QUORVELN.DAT"), file(b"", "QUORVELN.TMP")), "3"),
    "TPSHRT": (made(gone("QUORVELN.DAT"), file(b"\x05", "QUORVELN.TMP")), "3"),
    "TPBEMP": (made(file(b"", "QUORVELN.TMP")), "3"),
    # The colour file: short, bad digits, empty, only Ctrl-Z.
    "CLSHRT": (made(file(b"1\r\n2\r\n", "QuorVeln.CLR")), "3"),
    "CLBAD": (made(file(b"Z\r\n\r\n \r\n-1\r\n10\r\nff\r\n7\r\n", "QuorVeln.CLR")), "3"),
    "CLEMPT": (made(file(b"", "QuorVeln.CLR")), "3"),
    "CLCTLZ": (made(file(b"\x1a", "QuorVeln.CLR")), "3"),
    "CLHUGE": (made(file(b"1\r\n" * 40000, "QuorVeln.CLR")), "3"),
    # Display files onto the run's own files and into odd places.
    "D2TMP": (worked_example(path2="QUORVELN.TMP"), "3"),
    "D2SCN": (worked_example(path2="QUORVELN.SCN"), "3"),
    "D2CLR": (made(file(b"1\r\n", "QuorVeln.CLR"), lambda h: hosts.write_config(
        h, path2="QUORVELN.CLR")), "3"),
    "D2LCK": (worked_example(path2="QUORVELN.LCK"), "3"),
    "D2ELK": (worked_example(path2="QUORVELN.ELK"), "3"),
    "D2LCD": (worked_example(path2="QUORVELN.LCD"), "3"),
    "D1LCK": (worked_example(path1="QUORVELN.LCK"), "3"),
    "D2NULP": (worked_example(path2="NUL\\P.BBS"), "3"),
    "D1LCD": (worked_example(path1="QUORVELN.LCD"), "3"),
    "D2STMP": (worked_example(path2="QUORVELN.LCD\\STAMP"), "3"),
    # A page in the lock directory, which the run then cannot remove.
    "D1INLK": (worked_example(path1="QUORVELN.LCD\\TOTALS.BBS"), "3"),
    "D2INLK": (worked_example(path2="QUORVELN.LCD\\PERIOD.BBS"), "3"),
    # The lock directory with no other directory to ask how DOS refuses a create over one.
    "D2LCDF": (made(file(hosts.host_config_record(""), "MAKEWILD.DAT"),
                    file(hosts.host_stats_record(), "NODEINFO.DAT"),
                    file(hosts.activity_log([True]), "ACTIVITY.003"),
                    lambda h: hosts.write_config(h, path2="QUORVELN.LCD", activity_dir="",
                                                 host_dir="")), "3"),
    # Lock directories left standing, which the run takes over and removes.
    "LCDSTD": (made(directory("QUORVELN.LCD"), file(LET_GO, "QUORVELN.LCD", "STAMP")), "3"),
    # A file where a lock directory goes, and a stamp that is a directory: the host's lock is
    # refused, the error log's is done without.
    "LCDFIL": (made(file(b"x", "QUORVELN.LCD")), "3"),
    "STPDIR": (made(directory("QUORVELN.LCD"), directory("QUORVELN.LCD", "STAMP")), "3"),
    "ELDFIL": (made(gone("QUORVELN.CFG"), file(b"x", "QUORVELN.ELD")), "3"),
    "ELDSTP": (made(gone("QUORVELN.CFG"), directory("QUORVELN.ELD"),
                    directory("QUORVELN.ELD", "STAMP")), "3"),
    "D1ERR": (worked_example(path1="QUORVELN.ERR"), "3"),
    "D1DAT": (worked_example(path1="QUORVELN.DAT"), "3"),
    "D1LOG2": (worked_example(path2="logs\\ACTIVITY.003"), "3"),
    "D2ROOT": (worked_example(path2="\\"), "3"),
    "D2DOT": (worked_example(path2="."), "3"),
    "D2DDOT": (worked_example(path2=".."), "3"),
    "D2DRV": (worked_example(path2="C:"), "3"),
    "D2DRVP": (worked_example(path2="C:PERIOD.BBS"), "3"),
    "D1NOWH": (worked_example(path1="NOWHERE\\T.BBS", path2="NOWHERE\\P.BBS"), "3"),
    "D1DIRD": (made(directory("TOTALS.BBS")), "3"),
    "D2SAMD": (with_file("PERIOD.BBS", b"old", path1="PERIOD.BBS", path2="period.bbs"), "3"),
    "D2LONG": (worked_example(path2="PERIODXYZ.BBSX"), "3"),
    "D2ABC": (worked_example(path2="A.B.C"), "3"),
    "D1LONG": (worked_example(path1="TOTALSXYZ.BBS", path2="TOTALSXY.BBS"), "3"),
    # An error log that is huge, or whose lock is a directory, beside a logged failure.
    "ERHUGE": (made(gone("QUORVELN.CFG"), file(OLD_ENTRY * 3000, "QUORVELN.ERR")), "3"),
    "ERELK": (made(gone("QUORVELN.CFG"), directory("QUORVELN.ELK")), "3"),
    "ERELD": (made(gone("QUORVELN.CFG"), directory("QUORVELN.ELD"),
                   file(LET_GO, "QUORVELN.ELD", "STAMP")), "3"),
    "ERCTLZ": (made(gone("QUORVELN.CFG"), file(b"\x1a" * 300, "QUORVELN.ERR")), "3"),
    # Two faults: which one the run meets first.
    "2NLGLK": (made(gone("logs", "ACTIVITY.003"), directory("QUORVELN.LCK")), "3"),
    "2NLGTP": (made(gone("logs", "ACTIVITY.003"), directory("QUORVELN.TMP")), "3"),
    "2NWLCK": (made(gone("host", "MAKEWILD.DAT"), directory("QUORVELN.LCK")), "3"),
    "2RGD1": (made(file(hosts.host_stats_record((12345, 42, 10000000, 5)), "stats",
                        "NODEINFO.DAT"),
                   lambda h: hosts.write_config(h, path1="NOWHERE\\T.BBS")), "3"),
    "2D1D2": (worked_example(path1="NOWHERE\\T.BBS", path2="logs"), "3"),
    "2CLRD2": (made(directory("QuorVeln.CLR"), lambda h: hosts.write_config(
        h, path2="NOWHERE\\P.BBS")), "3"),
    "2DTNLG": (made(directory("QUORVELN.DAT"), gone("logs", "ACTIVITY.003")), "3"),
    "2TMPCL": (made(directory("QUORVELN.TMP"), directory("QuorVeln.CLR")), "3"),
    "2ERDAT": (made(gone("QUORVELN.CFG"), directory("QUORVELN.ERR"), directory("QUORVELN.DAT")),
               "3"),
}
# Successes whose bulletins are wrong: the pages destroy what a run reads or the totals page, or
# they draw figures or colours the run read wrong.
WRONG_BULLETINS = {"NISHRT", "NIEMPT", "NDHERE", "CLSHRT", "CLBAD", "CLEMPT", "CLCTLZ", "D1LONG",
                   "D2CLR", "D1ERR", "D1DAT", "D1LOG2", "CFNUL", "CFNONS"}
# A kernel makes a name with a tab where DOSBox refuses it: a success with a control character
# in a page's name.
FREEDOS_WRONG_BULLETINS = WRONG_BULLETINS | {"CFTAB"}
# Where DOS answers otherwise than Linux: names DOS cuts or drops spaces from (a node number, a
# directory or a page's name with a space, a name past eight letters, a name with a tab or a NUL),
# names that are devices, drives or directories there, a create over a directory (2 in DOSBox), a
# lock directory refused, which Linux's region lock goes on without.
DOS_ONLY_VERDICTS = {"CFHSP", "CFASP", "CFLD1", "CFLD2", "CFTAB", "CFNUL", "CFLEAD", "NDSPC",
                     "NODSP", "D2ROOT", "D2DOT", "D2DDOT", "D2DRV", "D2DRVP", "D2ABC", "D1LONG",
                     "2TMPCL", "LCDFIL"}
# Where the Linux check does not see that a display file meets the lock directory the run holds
# or lies in it, nor that a stamp that is a directory refuses the lock (the run's error, or for
# the error log's lock a directory left standing), and foresees a success.
LINUX_CHECK_MISSES = {"D2LCD", "D1LCD", "D2LCDF", "STPDIR", "ELDSTP", "D1INLK", "D2INLK"}
# The hosts tried on FreeDOS too, where a kernel answers itself: the lock directories, directories
# in the way of the run's files, and names with a tab, a NUL, spaces, a device or a drive.
FREEDOS_CASES = {"D2LCD", "D1LCD", "D2STMP", "D1INLK", "D2INLK", "D2LCDF", "LCDSTD", "ERELD",
                 "LCDFIL", "STPDIR", "ELDFIL", "ELDSTP", "CFTAB", "CFNUL", "CFLEAD", "CFHSP",
                 "NODSP", "CFLD1", "DTTPD", "TPDIR", "D2NULP", "CFHNUL", "D2DRVP", "D2ABC",
                 "2ERDAT", "2NLGLK"}


def old_file(*names):
    return made(*(file(b"old\r\n", name) for name in names))


# FreeDOS alone: files marked read-only, which DOSBox does not keep. Name -> (lay out the host,
# WCNODEID, the names made read-only).
READ_ONLY_CASES = {
    "ROSCN": (made(file(b"\x00" * 128, "QUORVELN.SCN")), "3", ("QUORVELN.SCN",)),
    "ROCFG": (worked_example(), "3", ("QUORVELN.CFG",)),
    "ROMKW": (worked_example(), "3", ("host/MAKEWILD.DAT", "stats/NODEINFO.DAT")),
    "ROLOG": (worked_example(), "3", ("logs/ACTIVITY.003",)),
    "ROCLR": (made(file(hosts.crlf_lines("0C7934E"), "QuorVeln.CLR")), "3", ("QuorVeln.CLR",)),
    "RODISP": (old_file("TOTALS.BBS", "PERIOD.BBS"), "3", ("TOTALS.BBS", "PERIOD.BBS")),
    "ROELK": (made(gone("QUORVELN.CFG"), file(b"", "QUORVELN.ELK")), "3", ("QUORVELN.ELK",)),
    "ROERDT": (made(gone("QUORVELN.CFG"), file(b"old\r\n", "QUORVELN.ERR")), "3",
               ("QUORVELN.ERR", "QUORVELN.DAT")),
    # A standing lock's stamp the run cannot write its own over.
    "ROSTMP": (made(directory("QUORVELN.LCD"), file(LET_GO, "QUORVELN.LCD", "STAMP")), "3",
               ("QUORVELN.LCD/STAMP",)),
    "RODTNL": (made(gone("logs", "ACTIVITY.003")), "3", ("QUORVELN.DAT", "QUORVELN.CFG")),
}
# An entry may hold a line feed.
ENTRY_VERDICT = re.compile(VERDICT.pattern, re.DOTALL)
# The cannot-foresee verdicts and the exit codes they name.
CANNOT_FORESEE = re.compile(r"verdict: cannot foresee how a run here would end: ")
# A line of the report cut at the width may have lost the space at the cut.
NAMED_CODES = re.compile(r"(?:run-time error|exit code) (\d+)|"
                         r"(\d+) ?(?:on ?FreeDOS|in ?DOSBox|on ?a ?DOS ?kernel)")


def verdict_of(report):
    """The check's last line, the verdict, with the lines it wraps onto joined again."""
    lines = report.split(b"\r\n")
    last = max(i for i, line in enumerate(lines) if line.startswith(b"verdict:"))
    return unwrapped(lines[last:-1])


def host_entries(directory):
    """host_files(directory) with each directory below it too, as None."""
    entries = host_files(directory)
    for root, names, _ in os.walk(directory):
        entries.update({os.path.relpath(os.path.join(root, name), directory): None
                        for name in names})
    return entries


def dos_names(left):
    """`left` with each name as DOS makes it: a drive without its backslash dropped, each part
    cut to eight letters and three, and a name the report cut in its middle ("...") taken from
    its start."""
    made = {}
    for name, fate in left.items():
        name = name.split("...")[0].split("<00>")[0]
        if name[1:2] == ":":
            name = name[2:]
        parts = []
        for part in name.split(os.sep):
            stem, dot, extension = part.partition(".")
            # A kernel ends each at a space (" T.BBS" makes ".BBS").
            stem, extension = stem.split(" ")[0], extension.split(" ")[0]
            parts.append(part if part in (".", "..") else stem[:8] + dot + extension[:3])
        made[os.sep.join(parts)] = fate
    return made


class DosCheckHostileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        check = os.path.join(os.path.dirname(harness.dos_program() or ""), "QVCHECK.EXE")
        if reason is None and not os.path.exists(check):
            reason = "QVCHECK.EXE is not built beside QUORVELN.EXE"
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-check-hostile-")
        cls.mount = os.path.join(cls.temp.name, "c")
        for name in (PROGRAMS, OUTPUT):
            os.makedirs(os.path.join(cls.mount, name))
        for program in (harness.dos_program(), check):
            shutil.copy(program, os.path.join(cls.mount, PROGRAMS))
        steps, keys = [], []
        cls.before_run = {}
        cls.prepared = {}
        for name, (prepare, node) in CASES.items():
            prepare(cls.path(name + "C"))
            prepare(cls.path(name + "R"))
            cls.prepared[name] = host_entries(cls.path(name + "C"))
            cls.before_run[name] = host_entries(cls.path(name + "R"))
            env = {"WCNODEID": node} if node is not None else {}
            steps += [Step(name + "C", f"C:\\{PROGRAMS}\\QVCHECK.EXE > C:\\{OUTPUT}\\{name}.TXT",
                           env),
                      Step(name + "R", f"C:\\{PROGRAMS}\\QUORVELN.EXE", env)]
            keys += [(name, "check"), (name, "run")]
        results = harness.run_in_dosbox(cls.mount, steps, timeout=600)
        cls.codes = {key: result.exit_code for key, result in zip(keys, results)}

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    @classmethod
    def path(cls, *parts):
        return os.path.join(cls.mount, *parts)

    def report(self, name):
        return hosts.read(self.path(OUTPUT, name + ".TXT"))

    def verdict(self, name):
        return verdict_of(self.report(name))

    def test_the_check_foresees_the_run(self):
        for name in CASES:
            with self.subTest(name):
                told = self.verdict(name).decode("cp437")
                log_path = self.path(name + "R", "QUORVELN.ERR")
                log = hosts.read(log_path) if os.path.isfile(log_path) else b""
                assert_foresees(self, name, told, self.codes[(name, "check")],
                                self.codes[(name, "run")],
                                self.before_run[name].get("QUORVELN.ERR") or b"", log,
                                WRONG_BULLETINS)

    def test_the_files_left_are_those_the_run_leaves(self):
        for name in CASES:
            with self.subTest(name):
                if not CANNOT_FORESEE.match(self.verdict(name).decode("cp437")):
                    assert_leaves(self, dos_names(files_left(self.report(name), name + "C")),
                                  self.before_run[name], host_entries(self.path(name + "R")))

    def test_the_checks_touch_nothing(self):
        for name in CASES:
            with self.subTest(name):
                self.assertEqual(host_entries(self.path(name + "C")), self.prepared[name])

    def test_the_verdicts_are_those_of_the_linux_check(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        for name, (prepare, node) in CASES.items():
            if name in DOS_ONLY_VERDICTS | LINUX_CHECK_MISSES:
                continue
            env = {k: v for k, v in os.environ.items() if k != "WCNODEID"}
            if node is not None:
                env["WCNODEID"] = node
            with self.subTest(name), tempfile.TemporaryDirectory() as host:
                prepare(host)
                linux_check = subprocess.run([linux, "--check"], cwd=host, env=env,
                                             stdin=subprocess.DEVNULL, capture_output=True)
                report = linux_check.stdout.decode("cp437").rstrip("\n")
                lines = report.split("\n")
                # An entry may hold a line feed of the configuration's.
                self.assertEqual(self.verdict(name),
                                 report[report.rindex("\nverdict:") + 1:].encode("cp437"))
                self.assertEqual(self.codes[(name, "check")], linux_check.returncode)
                left = {host_name(found["name"], host): found["fate"]
                        for found in map(LINUX_LEAVES.match, lines) if found}
                self.assertEqual(files_left(self.report(name), name + "C"), left)


def assert_foresees(test, name, told, check_code, run_code, log_before, log_after, wrong):
    """That the verdict `told` and the check's exit code foresee a run that ended with
    `run_code` and turned the error log `log_before` into `log_after`."""
    if CANNOT_FORESEE.match(told):
        test.assertEqual(check_code, 3)
        named = {int(a or b) for a, b in NAMED_CODES.findall(told)}
        test.assertIn(run_code, named, told)
        return
    verdict = ENTRY_VERDICT.match(told)
    test.assertIsNotNone(verdict, told)
    test.assertEqual(int(FORESEEN_EXIT_CODE.search(told).group(1)) if verdict["status"] is None
                     else int(verdict["status"]), run_code, told)
    if verdict["entry"] is not None:
        test.assertIn(b"\r\n     * " + verdict["entry"].encode("cp437") + b"\r\n",
                      b"\r\n" + log_after, told)
        test.assertNotEqual(log_after, log_before, told)
    elif not verdict["wrong"]:
        test.assertEqual(log_after, log_before, told)
    test.assertEqual(check_code, 0 if verdict["success"] else 1, told)
    test.assertEqual(verdict["wrong"] is not None, name in wrong, told)


class DosCheckHostileOnFreeDosTest(unittest.TestCase):
    """The same hosts on FreeDOS, and files made read-only, which DOSBox does not keep."""

    def test_the_check_foresees_the_kernels_run(self):
        reason = freedos.why_freedos_cannot_run()
        check = os.path.join(os.path.dirname(harness.dos_program() or ""), "QVCHECK.EXE")
        if reason is None and not os.path.exists(check):
            reason = "QVCHECK.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        cases = {name: CASES[name] + ((),) for name in sorted(FREEDOS_CASES)}
        cases.update(READ_ONLY_CASES)
        with tempfile.TemporaryDirectory(prefix="dos-check-hostile-freedos-") as work:
            runs = {}
            for name, (lay_out, node, read_only) in cases.items():
                for role in ("check", "run"):
                    host = os.path.join(work, name + role)
                    lay_out(host)
                    runs[(name, role)] = dict(
                        host=host, nodeid=node or "", role=role,
                        prepare=(lambda disk, names=read_only: disk.attrib("+r", *names))
                        if read_only else None)
            before = {name: host_entries(runs[(name, "run")]["host"]) for name in cases}
            outcomes = run_checks_and_runs(
                check, runs, {name: lay_out for name, (lay_out, _, _) in cases.items()})
            after = {name: host_entries(runs[(name, "run")]["host"]) for name in cases}
            reports = {name: hosts.read(os.path.join(runs[(name, "check")]["host"], REPORT))
                       for name in cases}
            logs = {}
            for name in cases:
                path = os.path.join(runs[(name, "run")]["host"], "QUORVELN.ERR")
                logs[name] = hosts.read(path) if os.path.isfile(path) else b""
        for name in cases:
            with self.subTest(name):
                told = verdict_of(reports[name]).decode("cp437")
                assert_foresees(self, name, told, freedos.exit_code(outcomes[(name, "check")]),
                                freedos.exit_code(outcomes[(name, "run")]),
                                before[name].get("QUORVELN.ERR") or b"", logs[name],
                                FREEDOS_WRONG_BULLETINS)
                if not CANNOT_FORESEE.match(told):
                    assert_leaves(self, dos_names(files_left(reports[name], "")), before[name],
                                  after[name])


def run_checks_and_runs(check, runs, lay_out):
    """QVCHECK.EXE, its report in a file, on the hosts of the "check" keys of `runs` and
    QUORVELN.EXE on the others, a few at a time; returns their Outcomes. A boot that never reached
    the program, or a program cut off by the time limit on a loaded machine, is tried once more on
    the host laid out again by `lay_out` (name -> a function of the host directory)."""
    def start(key, args):
        checks = args["role"] == "check"
        for attempt in range(2):
            if attempt:
                shutil.rmtree(args["host"])
                lay_out[key[0]](args["host"])
            outcome = freedos.fdvm().run_host_dir(
                args["host"], check if checks else harness.dos_program(), args["nodeid"],
                prepare=args["prepare"], timeout=60.0,
                before=[f"A:\\Q.EXE > {REPORT}"] if checks else [])
            if outcome.status == "exit":
                break
        return outcome
    # Half of the harness's runs at once: other FreeDOS tests may run beside this one.
    with concurrent.futures.ThreadPoolExecutor(max(1, freedos.PARALLEL_RUNS // 2)) as pool:
        futures = {key: pool.submit(start, key, args) for key, args in runs.items()}
        return {key: future.result() for key, future in futures.items()}


if __name__ == "__main__":
    harness.main()
