"""Whole runs of QUORVELN.EXE inside DOSBox on the hosts of the Linux end-to-end tests and on
the sample host: display files compared byte for byte with the pages derived by hand
(tests/testdata), the tally, the error-log entries and the exit codes; then every run's files
compared with what the Linux build writes on a copy of the same host.

All cases run in one DOSBox, each in a directory of its own, and the tests read what they
left. Sharing is not tested here: DOSBox enforces none (locks between DOSBox instances are
tested in dos_nodes_test.py).
"""

import datetime
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
from dosbox_harness import TOP, Step

GOLDEN_DIR = os.path.join(TOP, "tests", "testdata")
NODE_3 = {"WCNODEID": "3"}
# Empty on Linux; in DOSBox, which has no SHARE, they hold the last holder's stamp.
LOCK_FILES = {"QUORVELN.LCK", "QUORVELN.ELK"}
HYPHENS = b"-" * 80
STAMP = re.compile(rb"(Sun|Mon|Tue|Wed|Thu|Fri|Sat)  (\d{1,2})/(\d{1,2})/(\d\d) - "
                   rb"(\d\d):(\d\d):(\d\d)$")
DAY_NAMES = [b"Mon", b"Tue", b"Wed", b"Thu", b"Fri", b"Sat", b"Sun"]  # by date.weekday()


def golden(name):
    return hosts.read(os.path.join(GOLDEN_DIR, name))


def worked_example(**config):
    def prepare(directory):
        hosts.lay_out_worked_example(directory)
        if config:
            hosts.write_config(directory, **config)
    return prepare


def without(*parts, **config):
    def prepare(directory):
        worked_example(**config)(directory)
        os.remove(os.path.join(directory, *parts))
    return prepare


def with_file(name, data, **config):
    def prepare(directory):
        worked_example(**config)(directory)
        hosts.write(os.path.join(directory, name), data)
    return prepare


def files_out_of_range(directory):
    hosts.lay_out_worked_example(directory)
    totals = list(hosts.WORKED_TOTALS)
    totals[2] = 10000000
    hosts.write(os.path.join(directory, "stats", "NODEINFO.DAT"), hosts.host_stats_record(totals))


def wide_totals(directory):
    """Totals whose calls need the widest scale: its line stands one column wider."""
    hosts.lay_out_worked_example(directory)
    hosts.write(os.path.join(directory, "stats", "NODEINFO.DAT"),
                hosts.host_stats_record((9950000, 123456, 12345, 42)))


def colour_file(directory):
    """The period page of an empty period name, in the colours of a colour file: 65535 calls,
    0 messages, 10 downloads, 9 uploads and, with this run's caller, 100 new users."""
    hosts.lay_out_worked_example(directory)
    hosts.write_config(directory, board="NODE ONE", period="")
    hosts.write(os.path.join(directory, "QuorVeln.CLR"),
                hosts.crlf_lines(["1 background", "B frame", "F title", "A headings", "2 scale",
                                  "5 bar", "F bar text"]))
    hosts.write(os.path.join(directory, "stats", "NODEINFO.DAT"),
                hosts.host_stats_record(period=(65535, 0, 10, 9)))
    hosts.write(os.path.join(directory, "QUORVELN.DAT"), hosts.tally_record(99))


# An entry as an older run wrote it, then the end-of-file mark an editor left behind.
OLD_ENTRY = (b"Sat  1/4/25 - 09:05:03\r\n     * Configuration file not found.\r\n" + HYPHENS
             + b"\r\n")

# Directory under C: -> (how the host is laid out, environment, number of runs).
CASES = {
    "WORKED": (worked_example(), NODE_3, 1),
    "WIDESCL": (wide_totals, NODE_3, 1),
    "COLOURS": (colour_file, NODE_3, 1),
    "SAMEPATH": (worked_example(path1="stats.bbs", path2="STATS.BBS"), NODE_3, 1),
    "NONE1": (with_file("PERIOD.BBS", b"left from an earlier run", period="NONE"), NODE_3, 1),
    "NONE2": (with_file("PERIOD.BBS", b"left from an earlier run", period="none"), NODE_3, 1),
    "NONE3": (with_file("PERIOD.BBS", b"left from an earlier run", period="nOnE"), NODE_3, 1),
    "NOCFG": (without("QUORVELN.CFG"), NODE_3, 2),
    "CTRLZLOG": (lambda d: (without("QUORVELN.CFG")(d),
                            hosts.write(os.path.join(d, "QUORVELN.ERR"), OLD_ENTRY + b"\x1a")),
                 NODE_3, 1),
    "NOWILD": (without("host", "MAKEWILD.DAT"), NODE_3, 1),
    "NOINFO": (without("stats", "NODEINFO.DAT"), NODE_3, 1),
    "NOLOG": (without("logs", "ACTIVITY.003"), NODE_3, 1),
    "RANGE": (files_out_of_range, NODE_3, 1),
    "DISP1": (worked_example(board="B", path1="NOWHERE/T.BBS", path2="P.BBS"), NODE_3, 1),
    "NODE1": (worked_example(activity_dir=""), {}, 1),
    # Written with a backslash: DOSBox answers 2 (file not found), not 3, to a create in a
    # missing directory when the path is written with "/".
    "PERIOD3": (worked_example(path2="NOWHERE\\PERIOD.BBS"), NODE_3, 1),
    "SHORT0": (with_file("QUORVELN.DAT", b""), NODE_3, 1),
    "SHORT3": (with_file("QUORVELN.DAT", b"\x01\x00\x0c"), NODE_3, 1),
    "SAMPLE": (hosts.lay_out_sample_host, {"WCNODEID": "2"}, 1),
}


def split_log(log):
    """The log's lines, each without its CR LF; None when it does not end with CR LF."""
    if not log.endswith(b"\r\n"):
        return None
    return log[:-2].split(b"\r\n")


def masked_log(log):
    """The log with the date and time of each entry taken out, for comparing two runs made at
    different moments."""
    lines = split_log(log)
    if lines is None:
        return log
    return b"\r\n".join(b"<stamp>" if STAMP.match(line) else line for line in lines)


def product_files(directory):
    """Relative path -> bytes of every file a run may write or leave, lock files aside."""
    files = {}
    for root, _, names in os.walk(directory):
        for name in names:
            if name in LOCK_FILES:
                continue
            path = os.path.join(root, name)
            data = hosts.read(path)
            if name == "QUORVELN.ERR":
                data = masked_log(data)
            files[os.path.relpath(path, directory)] = data
    return files


class DosWholeRunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-whole-run-")
        cls.mount = os.path.join(cls.temp.name, "c")
        cls.linux = os.path.join(cls.temp.name, "linux")
        steps = []
        for name, (prepare, environment, runs) in CASES.items():
            directory = os.path.join(cls.mount, name)
            os.makedirs(directory)
            prepare(directory)
            shutil.copytree(directory, os.path.join(cls.linux, name))
            steps += [Step(name, "C:\\QUORVELN.EXE", environment)] * runs
        shutil.copy(harness.dos_program(), os.path.join(cls.mount, "QUORVELN.EXE"))

        # The entries' stamps have whole seconds, and DOSBox reads the clock when it starts.
        second = datetime.timedelta(seconds=1)
        cls.started = datetime.datetime.now().replace(microsecond=0) - second
        results = harness.run_in_dosbox(cls.mount, steps)
        cls.ended = datetime.datetime.now() + second
        cls.exit_codes = {}
        for step, result in zip(steps, results):
            cls.exit_codes.setdefault(step.directory, []).append(result.exit_code)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def path(self, case, *parts):
        return os.path.join(self.mount, case, *parts)

    def read(self, case, *parts):
        return hosts.read(self.path(case, *parts))

    def assertLogHolds(self, case, messages, kept=b""):
        """QUORVELN.ERR holds `kept`, then one entry per message, each dated within the run."""
        log = self.read(case, "QUORVELN.ERR")
        self.assertTrue(log.startswith(kept), log)
        lines = split_log(log[len(kept):])
        self.assertIsNotNone(lines, log)
        self.assertEqual(len(lines), 3 * len(messages), log)
        for i, message in enumerate(messages):
            stamp, text, rule = lines[3 * i:3 * i + 3]
            self.assertEqual(text, b"     * " + message.encode("cp437"))
            self.assertEqual(rule, HYPHENS)
            match = STAMP.match(stamp)
            self.assertIsNotNone(match, stamp)
            day, month, date, year, hour, minute, second = match.groups()
            when = datetime.datetime(2000 + int(year), int(month), int(date), int(hour),
                                     int(minute), int(second))
            self.assertTrue(self.started <= when <= self.ended,
                            f"{stamp} is not within {self.started} to {self.ended}")
            self.assertEqual(day, DAY_NAMES[when.weekday()], stamp)

    def test_worked_example_writes_both_pages_as_derived_by_hand(self):
        self.assertEqual(self.exit_codes["WORKED"], [0])
        self.assertEqual(self.read("WORKED", "TOTALS.BBS"), golden("totals_the_board.bbs"))
        self.assertEqual(self.read("WORKED", "PERIOD.BBS"), golden("period_daily.bbs"))
        self.assertEqual(self.read("WORKED", "QUORVELN.DAT"), hosts.tally_record(7))
        self.assertFalse(os.path.exists(self.path("WORKED", "QUORVELN.ERR")))
        self.assertFalse(os.path.exists(self.path("WORKED", "QUORVELN.TMP")))

    def test_pages_of_other_hosts_as_derived_by_hand(self):
        cases = [  # directory, page, golden file
            ("WIDESCL", "TOTALS.BBS", "totals_wide_scale.bbs"),
            ("WIDESCL", "PERIOD.BBS", "period_daily.bbs"),
            ("COLOURS", "PERIOD.BBS", "period_custom_colors.bbs"),
        ]
        for case, page, golden_name in cases:
            with self.subTest(f"{case} {page}"):
                self.assertEqual(self.exit_codes[case], [0])
                self.assertEqual(self.read(case, page), golden(golden_name))
        self.assertEqual(self.read("COLOURS", "QUORVELN.DAT"), hosts.tally_record(100))

    def test_equal_paths_put_both_pages_in_one_file(self):
        self.assertEqual(self.exit_codes["SAMEPATH"], [0])
        both = self.read("SAMEPATH", "STATS.BBS")
        self.assertEqual(both, golden("totals_the_board.bbs") + golden("period_daily.bbs"))
        self.assertEqual(both.count(b"\r\n"), 45)

    def test_none_in_any_case_writes_the_totals_page_only(self):
        for case in ("NONE1", "NONE2", "NONE3"):
            with self.subTest(case):
                self.assertEqual(self.exit_codes[case], [0])
                self.assertEqual(self.read(case, "TOTALS.BBS"), golden("totals_the_board.bbs"))
                self.assertEqual(self.read(case, "PERIOD.BBS"), b"left from an earlier run")

    def test_empty_directory_logs_the_missing_configuration_once_per_run(self):
        self.assertEqual(self.exit_codes["NOCFG"], [0, 0])
        self.assertLogHolds("NOCFG", ["Configuration file not found."] * 2)

    def test_log_ending_with_ctrl_z_gets_the_entry_in_place_of_the_mark(self):
        self.assertEqual(self.exit_codes["CTRLZLOG"], [0])
        self.assertLogHolds("CTRLZLOG", ["Configuration file not found."], kept=OLD_ENTRY)

    def test_fatal_conditions_are_logged_and_leave_what_was_written(self):
        cases = [  # directory, message, whether the tally was updated before
            ("NOWILD", "host/MAKEWILD.DAT not found.", False),
            ("NOINFO", "stats/NODEINFO.DAT not found.", False),
            ("NOLOG", "Error reading logs/ACTIVITY.003.", False),
            ("RANGE", "Statistics out of range (greater than 9,999,999).", True),
            ("DISP1", "Can't create display file specified in configuration file.", True),
        ]
        for case, message, tally_updated in cases:
            with self.subTest(case):
                self.assertEqual(self.exit_codes[case], [0])
                self.assertLogHolds(case, [message])
                self.assertEqual(self.read(case, "QUORVELN.DAT"),
                                 hosts.tally_record(7 if tally_updated else 6))

    def test_missing_log_of_node_one_with_an_empty_activity_directory(self):
        # DOS keeps no variable with an empty value, so WCNODEID is not set at all here.
        self.assertEqual(self.exit_codes["NODE1"], [0])
        self.assertLogHolds("NODE1", ["Error reading ACTIVITY.001."])
        self.assertEqual(self.read("NODE1", "QUORVELN.DAT"), hosts.tally_record(6))

    def test_period_file_in_a_missing_directory_is_the_run_time_error(self):
        self.assertEqual(self.exit_codes["PERIOD3"], [3])
        self.assertFalse(os.path.exists(self.path("PERIOD3", "QUORVELN.ERR")))
        self.assertEqual(self.read("PERIOD3", "TOTALS.BBS"), golden("totals_the_board.bbs"))

    def test_short_tally_ends_the_run_and_stays_as_it_was(self):
        for case, tally in (("SHORT0", b""), ("SHORT3", b"\x01\x00\x0c")):
            with self.subTest(case):
                self.assertEqual(self.exit_codes[case], [100])
                self.assertEqual(self.read(case, "QUORVELN.DAT"), tally)
                self.assertFalse(os.path.exists(self.path(case, "TOTALS.BBS")))

    def test_sample_host_writes_both_pages_and_counts_its_new_user(self):
        self.assertEqual(self.exit_codes["SAMPLE"], [0])
        self.assertFalse(os.path.exists(self.path("SAMPLE", "QUORVELN.ERR")))
        self.assertEqual(self.read("SAMPLE", "QUORVELN.DAT"), hosts.tally_record(1))
        for page, lines in (("TOTALS.BBS", 22), ("PERIOD.BBS", 23)):
            self.assertEqual(self.read("SAMPLE", "DISP", page).count(b"\r\n"), lines)

    def test_every_case_writes_what_the_linux_build_writes(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        for name, (_, environment, runs) in CASES.items():
            with self.subTest(name):
                directory = os.path.join(self.linux, name)
                env = {k: v for k, v in os.environ.items() if k != "WCNODEID"}
                env.update(environment)
                codes = [subprocess.run([linux], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True).returncode for _ in range(runs)]
                self.assertEqual(self.exit_codes[name], codes)
                self.assertEqual(product_files(self.path(name)), product_files(directory))


if __name__ == "__main__":
    harness.main()
