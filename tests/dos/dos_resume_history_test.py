"""Random histories of one host run through QUORVELN.EXE inside DOSBox, the way
src/tally/scan_resume_test.cc runs them through the Linux and wine builds. Before each run the
node's activity log has grown by text cut anywhere (in a marker, between a CR and its LF, after
a Ctrl-Z), or it has been cut short, replaced by a longer log that says the opposite, edited
within its last 4 KiB or removed; or the scan's resume record, QUORVELN.SCN, has had a byte
changed, been cut short or been deleted; or nothing has changed. After every run the tally must
be what a whole scan of the log gives, by the plain reader of the text rules below, and the
Linux build, taken through the same history, must leave the same tally and the same record
after every run, and the same files at the end.

Each history ends with a run whose caller only a run that goes on from the record counts: the
last new-user marker, more than 4 KiB before the end, loses a letter, where the record cannot
see an edit. So the record is shown to be believed in DOS, not only made.

The log's versions are files prepared before the launch and copied into place by the batch
file; the record is damaged inside the launch by FILEHURT.COM, on what the run before wrote.
A read-only record is not among the damages: DOSBox keeps no read-only attribute on a mounted
directory (see dos_hostile_run_test.py).
"""

import concurrent.futures
import dataclasses
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
from dos_whole_run_test import product_files
from dosbox_harness import Step

NODE_3 = {"WCNODEID": "3"}
LOG = os.path.join("logs", "ACTIVITY.003")
DOS_LOG = "logs\\ACTIVITY.003"
RECORD = "QUORVELN.SCN"
TALLY = "QUORVELN.DAT"
RECORD_SIZE = 128
MARK_AND_VERSION = 5
FINGERPRINT_SPAN = 4096
SETTINGS = b"      * 8 Databits, no parity, 1 stop bit"
NEW_USER = b"      * New user application completed"
MARKER_SIZE = 18

HISTORIES = 6
LAUNCHES = 2  # at once, three histories each
# What happens before a run besides the log's growth; each history has every one of them once,
# in its own order, among its runs of growth.
CHANGES = ["cut short", "replaced", "edited near the end", "removed", "record byte changed",
           "record cut short", "record deleted", "nothing"]
GROWTHS = 15


def whole_scan_new_user(log):
    """Whether the log's last marker line is the new user's: the text ends at the first Ctrl-Z,
    a CR ends a line and an LF right after it belongs to that end, and a line is a marker line
    when its first 18 characters are one of the markers."""
    text = log.split(b"\x1a", 1)[0]
    new_user = False
    for number, line in enumerate(text.split(b"\r")):
        if number > 0 and line.startswith(b"\n"):
            line = line[1:]
        if line[:MARKER_SIZE] == NEW_USER[:MARKER_SIZE]:
            new_user = True
        elif line[:MARKER_SIZE] == SETTINGS[:MARKER_SIZE]:
            new_user = False
    return new_user


def call(new_user, number):
    text = SETTINGS + b"\r\nSun 12/20/26 Call %d\r\n" % number
    if new_user:
        text += NEW_USER + b"\r\n"
    return text + b"      * Logged off\r\n"


def more_log(rng, number):
    """Text the host might write next: calls, stray line ends, long lines, and now and then a
    Ctrl-Z with a new user's marker after it."""
    text = b""
    for i in range(8):
        pick = rng.randrange(40)
        if pick < 24:
            text += call(pick < 8, number + i)
        elif pick < 30:
            text += b"\r" * rng.randrange(1, 4) + b"\n" * rng.randrange(2)
        elif pick < 37:
            text += b"z" * (rng.randrange(20) * 150) + b"\r\n"
        else:
            text += b"\x1a" + NEW_USER + b"\r\n"
    return text


def cut_point(rng, text):
    """Where the host has got to in `text`: anywhere, or just after a CR, or inside a
    marker, the places a scan that stops there must carry over to the next."""
    pick = rng.randrange(4)
    if pick == 1 and b"\r" in text:
        return rng.choice([at + 1 for at, byte in enumerate(text) if byte == 13])
    if pick == 2 and b"      * " in text:
        starts = [at for at in range(len(text)) if text.startswith(b"      * ", at)]
        return rng.choice(starts) + rng.randrange(1, MARKER_SIZE)
    return rng.randrange(1, len(text) + 1)


def replaced_log(old):
    """Another log, longer by a few bytes, whose last call says the opposite of the old one's
    and whose bytes past the old length hold no marker: a run that went on from the old stop
    would miss it."""
    calls = call(not whole_scan_new_user(old), 777)
    pad = b""
    while len(pad) + len(calls) + 2 < len(old):
        pad += b"r" * min(60, len(old) - len(pad) - len(calls) - 2) + b"\r\n"
    return pad + calls + b"zz\r\n"


def edited_near_the_end(rng, log):
    """One byte changed in the last 4 KiB: a letter of the last marker there when there is
    one, so that the marker no longer counts."""
    start = max(0, len(log) - FINGERPRINT_SPAN)
    marker = max(log.rfind(NEW_USER[:MARKER_SIZE], start),
                 log.rfind(SETTINGS[:MARKER_SIZE], start))
    at = marker + 9 if marker >= 0 else rng.randrange(start, len(log))
    edited = bytearray(log)
    edited[at] ^= 0x20
    return bytes(edited)


@dataclasses.dataclass
class Run:
    change: str  # what changed before the run
    log: bytes  # the log as the run finds it; None when there is none
    damage: tuple = ()  # ("F", offset) or ("C", size) for FILEHURT.COM, ("D",) to delete
    counted: bool = False  # whether the run counts its caller
    probe: bool = False  # counted only by a run that goes on from the record


def history(seed):
    rng = random.Random(seed)
    changes = CHANGES + ["grown"] * GROWTHS
    rng.shuffle(changes)
    log = None
    # The rest of the text the host has begun to write: at first calls enough for a log
    # longer than the fingerprinted span.
    pending = b"".join(call(rng.randrange(3) == 0, n) for n in range(45))
    runs = []
    for number, change in enumerate(changes):
        damage = ()
        if log is None and change in ("cut short", "replaced", "edited near the end"):
            change = "grown"
        if not pending:
            pending = more_log(rng, number * 10)
        if change == "grown":
            cut = cut_point(rng, pending)
            log = (log or b"") + pending[:cut]
            pending = pending[cut:]
        elif change == "cut short":
            log = log[:len(log) * rng.randrange(1001) // 1000]
        elif change == "replaced":
            log = replaced_log(log)
        elif change == "edited near the end":
            if log:
                log = edited_near_the_end(rng, log)
        elif change == "removed":
            log = None
        elif change == "record byte changed":
            # Past the mark and the version: a file without them is no record of ours, which
            # every run leaves alone (and scans the whole log) until someone deletes it.
            damage = ("F", MARK_AND_VERSION + rng.randrange(RECORD_SIZE - MARK_AND_VERSION))
        elif change == "record cut short":
            damage = ("C", rng.randrange(RECORD_SIZE))
        elif change == "record deleted":
            damage = ("D",)
        runs.append(Run(change, log, damage, log is not None and whole_scan_new_user(log)))

    # The probe: a new user's call, then more than the fingerprinted span without a marker; then
    # that marker loses a letter and the log grows by a line.
    fresh = call(False, 900) + call(True, 901) + (b"z" * 70 + b"\r\n") * 70
    runs.append(Run("replaced by a log whose last marker is 4 KiB before its end", fresh,
                    counted=whole_scan_new_user(fresh)))
    marker = fresh.rfind(NEW_USER)
    broken = fresh[:marker + 8] + b"n" + fresh[marker + 9:] + b"zz\r\n"
    assert not whole_scan_new_user(broken)
    runs.append(Run("the last new-user marker broken where the record cannot see it", broken,
                    counted=True, probe=True))
    return runs


def damaged(record, damage):
    """The record as FILEHURT.COM or DEL leaves it; None when there is none."""
    if record is None or not damage:
        return record
    if damage[0] == "D":
        return None
    if damage[0] == "C":
        return record[:damage[1]]
    if damage[1] >= len(record):
        return record
    changed = bytearray(record)
    changed[damage[1]] ^= 1
    return bytes(changed)


def lay_out(directory):
    hosts.write(os.path.join(directory, "host", "MAKEWILD.DAT"),
                hosts.host_config_record("stats/"))
    hosts.write(os.path.join(directory, "stats", "NODEINFO.DAT"), hosts.host_stats_record())
    hosts.write_config(directory)
    os.makedirs(os.path.join(directory, "logs"))


def dos_lines(lines):
    return "".join(line + "\r\n" for line in lines)


def history_steps(mount, index, runs):
    """The steps of one history on C:\\Hn, with its files in C:\\Vn: before run k, Pk.BAT puts
    the log in place, damages the record and keeps a copy of the record as the run finds it,
    Dk.SCN; after it, C:\\KEEP.BAT keeps the tally and the record as Tk.DAT and Sk.SCN."""
    host = f"H{index}"
    keep = f"V{index}"
    lay_out(os.path.join(mount, host))
    os.makedirs(os.path.join(mount, keep))
    steps = []
    for number, run in enumerate(runs):
        lines = []
        if run.log is None:
            lines.append(f"if exist {DOS_LOG} del {DOS_LOG}")
        else:
            hosts.write(os.path.join(mount, keep, f"L{number}.LOG"), run.log)
            lines.append(f"copy /b C:\\{keep}\\L{number}.LOG {DOS_LOG} >NUL")
        if run.damage[:1] == ("D",):
            lines.append(f"if exist {RECORD} del {RECORD}")
        elif run.damage:
            lines.append(f"C:\\FILEHURT.COM {run.damage[0]} {run.damage[1]:X} {RECORD}")
        lines.append(f"if exist {RECORD} copy /b {RECORD} C:\\{keep}\\D{number}.SCN >NUL")
        with open(os.path.join(mount, keep, f"P{number}.BAT"), "w", newline="") as out:
            out.write(dos_lines(lines))
        steps += [Step(host, f"call C:\\{keep}\\P{number}.BAT"),
                  Step(host, "C:\\QUORVELN.EXE", NODE_3),
                  Step(host, f"call C:\\KEEP.BAT C:\\{keep}\\T{number} C:\\{keep}\\S{number}")]
    return steps


KEEP_BATCH = dos_lines([f"if exist {TALLY} copy /b {TALLY} %1.DAT >NUL",
                        f"if exist {RECORD} copy /b {RECORD} %2.SCN >NUL"])


def read_if_there(path):
    return hosts.read(path) if os.path.exists(path) else None


def run_linux(program, directory):
    env = {k: v for k, v in os.environ.items() if k != "WCNODEID"}
    env.update(NODE_3)
    env["QUORVELN_DRIVE_C"] = os.path.dirname(directory)
    return subprocess.run([program], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60).returncode


class DosResumeHistoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        if reason is None and not os.path.exists(
                os.path.join(harness.dos_tools_directory(), "FILEHURT.COM")):
            reason = "FILEHURT.COM is not built"
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-resume-history-")
        cls.histories = [history(24122026 + index) for index in range(HISTORIES)]
        cls.exit_codes = {}
        groups = [list(range(HISTORIES))[i::LAUNCHES] for i in range(LAUNCHES)]
        with concurrent.futures.ThreadPoolExecutor(LAUNCHES) as pool:
            list(pool.map(cls.launch, range(LAUNCHES), groups))

    @classmethod
    def launch(cls, launch, indexes):
        mount = os.path.join(cls.temp.name, f"c{launch}")
        os.makedirs(mount)
        shutil.copy(harness.dos_program(), os.path.join(mount, "QUORVELN.EXE"))
        with open(os.path.join(mount, "KEEP.BAT"), "w", newline="") as out:
            out.write(KEEP_BATCH)
        steps = []
        for index in indexes:
            steps += history_steps(mount, index, cls.histories[index])
        results = harness.run_in_dosbox(mount, steps, timeout=300)
        for index in indexes:
            cls.exit_codes[index] = [result.exit_code for step, result in zip(steps, results)
                                     if step.directory == f"H{index}"
                                     and step.command == "C:\\QUORVELN.EXE"]

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def kept(self, index, name):
        launch = index % LAUNCHES
        return read_if_there(os.path.join(self.temp.name, f"c{launch}", f"V{index}", name))

    def host(self, index):
        return os.path.join(self.temp.name, f"c{index % LAUNCHES}", f"H{index}")

    def runs(self):
        return [(index, number, run) for index, runs in enumerate(self.histories)
                for number, run in enumerate(runs)]

    def expected_tally(self, index, number, run):
        """The tally the run before left, with this run's caller when it counts."""
        before = self.kept(index, f"T{number - 1}.DAT") if number > 0 else hosts.tally_record(0)
        return hosts.tally_record(struct.unpack("<H", before[:2])[0] + run.counted)

    def test_every_run_counts_what_a_whole_scan_counts(self):
        for index, number, run in self.runs():
            with self.subTest(history=index, run=number, change=run.change):
                if not run.probe:
                    self.assertEqual(self.exit_codes[index][number], 0)
                    self.assertEqual(self.kept(index, f"T{number}.DAT"),
                                     self.expected_tally(index, number, run))

    def test_every_run_finds_the_record_as_the_run_before_left_it_damaged(self):
        for index, number, run in self.runs():
            with self.subTest(history=index, run=number, change=run.change):
                before = self.kept(index, f"S{number - 1}.SCN") if number > 0 else None
                self.assertEqual(self.kept(index, f"D{number}.SCN"), damaged(before, run.damage))

    def test_a_run_goes_on_from_the_record_where_it_holds(self):
        for index, number, run in self.runs():
            if run.probe:
                with self.subTest(history=index, run=number):
                    self.assertEqual(self.exit_codes[index][number], 0)
                    self.assertEqual(self.kept(index, f"T{number}.DAT"),
                                     self.expected_tally(index, number, run),
                                     "the run did not go on from the record the run before left")

    def test_the_linux_build_leaves_the_same_files_after_every_run(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        for index, runs in enumerate(self.histories):
            # A history stops at its first difference: every run after it would differ too.
            with self.subTest(history=index):
                directory = os.path.join(self.temp.name, "linux", f"H{index}")
                lay_out(directory)
                for number, run in enumerate(runs):
                    self.run_linux_as_dos_did(linux, directory, index, number, run)
                self.assertEqual(product_files(self.host(index)), product_files(directory))

    def run_linux_as_dos_did(self, linux, directory, index, number, run):
        log_path = os.path.join(directory, LOG)
        record_path = os.path.join(directory, RECORD)
        if run.log is None:
            if os.path.exists(log_path):
                os.remove(log_path)
        else:
            hosts.write(log_path, run.log)
        record = damaged(read_if_there(record_path), run.damage)
        if record is None:
            if os.path.exists(record_path):
                os.remove(record_path)
        else:
            hosts.write(record_path, record)
        where = f"run {number}, {run.change}"
        self.assertEqual(self.exit_codes[index][number], run_linux(linux, directory), where)
        self.assertEqual(self.kept(index, f"T{number}.DAT"),
                         read_if_there(os.path.join(directory, TALLY)), where)
        self.assertEqual(self.kept(index, f"S{number}.SCN"), read_if_there(record_path), where)


if __name__ == "__main__":
    harness.main()
