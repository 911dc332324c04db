"""The DOS program's --check inside DOSBox: QVCHECK.EXE on sound and broken hosts, its verdict
and exit code held against what a real run of QUORVELN.EXE then does on a copy of the same
host, and QUORVELN.EXE --check, which starts QVCHECK.EXE from its own directory, giving the
same output and exit code, or naming the file when QVCHECK.EXE is not beside it.

Where a DOS kernel answers otherwise than DOSBox (a create over a directory), the check and the
run are held against each other on FreeDOS too.

The programs live in C:\\QV, away from the hosts, so a check that looked for QVCHECK.EXE in the
current directory instead would fail. All cases run in one DOSBox.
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
from dos_freedos_resume_test import fill_clusters, fill_root
from dos_whole_run_test import files_out_of_range, with_file, without, worked_example
from dosbox_harness import Step

NODE_3 = {"WCNODEID": "3"}
PROGRAMS = "QV"  # under C:, QUORVELN.EXE and QVCHECK.EXE
ALONE = "ALONE"  # under C:, QUORVELN.EXE without QVCHECK.EXE
OUTPUT = "OUT"  # under C:, what the checks wrote to standard output


def with_directories(*names, **config):
    """The worked example with these directories made, and the configuration's lines given."""
    def prepare(directory):
        worked_example(**config)(directory)
        for name in names:
            os.makedirs(os.path.join(directory, name))
    return prepare


def replaced(name, directory=None):
    """The worked example with file `name` gone and a directory `directory` (`name` itself
    where none is given) in its place."""
    def prepare(host):
        worked_example()(host)
        os.remove(os.path.join(host, name))
        os.makedirs(os.path.join(host, directory or name))
    return prepare


def moved(name, to):
    """The worked example with file `name` renamed `to`."""
    def prepare(host):
        worked_example()(host)
        os.rename(os.path.join(host, name), os.path.join(host, to))
    return prepare


# Directory prefix (at most 6 letters: a C and an R are added) -> how the host is laid out.
CASES = {
    "SOUND": worked_example(),
    "NOCFG": without("QUORVELN.CFG"),
    "NOLOG": without("logs", "ACTIVITY.003"),
    "RANGE": files_out_of_range,
    # A run-time error: the period page's directory does not exist.
    "PERIOD": worked_example(path2="NOWHERE\\PERIOD.BBS"),
    # A display file with no name: the run-time error of a create of "".
    "NONAME": worked_example(path2=""),
    # A long path in a missing directory: the verdict and the file's line are longer than a
    # screen's line.
    "LONG": worked_example(path2="NOWHERE\\" + "LONGDIR\\" * 6 + "PERIOD.BBS"),
    # What the run's create or open meets, as the system under it answers: a directory, one
    # named with a "\\" at its end, a device, and the run's own files as directories.
    "DISPD": worked_example(path2="logs"),
    "DISPS": worked_example(path2="logs\\"),
    "DISPN": worked_example(path2="NUL"),
    "TMPDIR": with_directories("QUORVELN.TMP"),
    "LCKDIR": with_directories("QUORVELN.LCK"),
    "CLRDIR": with_directories("QuorVeln.CLR"),
    # A display file that is one of the run's own files, or display file 1 spelt another way:
    # a success that destroys what the next run reads, or the totals page.
    "OWNDAT": worked_example(path2="QUORVELN.DAT"),
    "OWNCFG": worked_example(path1="quorveln.cfg"),
    "OWNLOG": worked_example(path1="logs\\ACTIVITY.003"),
    "SLASH": with_directories("DISP", path1="DISP\\TOTALS.BBS", path2="DISP/TOTALS.BBS"),
    "DOTDIR": with_directories("DISP", path1="DISP\\TOTALS.BBS", path2=".\\DISP\\TOTALS.BBS"),
    "SPACE": with_directories("DISP", path1="DISP\\TOTALS.BBS", path2="DISP\\TOTALS.BBS "),
    # Display file 1 by a directory name that DOS cuts to its first eight letters, and by its
    # own spelling, which puts both pages into one file.
    "LONGD": with_directories("DISPLAYS", path1="DISPLAYS\\TOTALS.BBS",
                              path2="DISPLAYSXY\\TOTALS.BBS"),
    "SAME": worked_example(path2="TOTALS.BBS"),
    # An empty extension, which DOS drops.
    "EDOT": worked_example(path1="TOTALS.", path2="TOTALS"),
    # The resume record a directory: the run saves none, and says nothing.
    "SCNDIR": with_directories("QUORVELN.SCN"),
    # NODEINFO.DAT's directory of 255 characters: the entry is cut where the run cuts it.
    "WILD": with_file(os.path.join("host", "MAKEWILD.DAT"), hosts.host_config_record("X" * 255)),
    "OWNERR": worked_example(path2="QUORVELN.ERR"),
    "OWNINF": worked_example(path2="stats\\NODEINFO.DAT"),
    "OWNMKW": worked_example(path2="host\\MAKEWILD.DAT"),
    # Display file 1 by another way up or down the tree, or by the drive and the whole path.
    "UPDIR": with_directories("DISP", path1="DISP\\TOTALS.BBS",
                              path2="logs\\..\\DISP\\TOTALS.BBS"),
    "DRIVE": lambda host: with_directories(
        "DISP", path1="DISP\\TOTALS.BBS",
        path2=f"C:\\{os.path.basename(host)}\\DISP\\TOTALS.BBS")(host),
    # The host's own directory by way of its parent: pages written as any other.
    "UPDIR2": lambda host: worked_example(path2=f"..\\{os.path.basename(host)}\\PERIOD.BBS")(host),
    "NODRV": worked_example(path2="Q:\\PERIOD.BBS"),
    # Names a DOS kernel refuses (wildcards, a "+"), and one both refuse (a dot at the end).
    "STAR1": worked_example(path1="T*.BBS"),
    "STAR2": worked_example(path2="*.BBS"),
    "PLUS": worked_example(path2="A+B.BBS"),
    "TRDOT": worked_example(path2="TOTALS.BBS."),
    # A tally that is empty or cut short, a leftover temporary beside it or in its place.
    "EMPDAT": with_file("QUORVELN.DAT", b""),
    "SHTDAT": with_file("QUORVELN.DAT", b"\x06\x00\x01"),
    "TMPONL": moved("QUORVELN.DAT", "QUORVELN.TMP"),
    "TMPBTH": with_file("QUORVELN.TMP", hosts.tally_record(4)),
    # Devices, which the run refuses to write into.
    "DEVCON": worked_example(path2="CON"),
    "DEVAUX": worked_example(path2="AUX"),
    "DEVPRN": worked_example(path2="PRN"),
    "DEVLPT": worked_example(path2="LPT1"),
    "DEVCOM": worked_example(path2="COM1"),
    "DEVNUL": worked_example(path2="NUL.BBS"),
    "DEVNL1": worked_example(path1="NUL"),
    # The node's log, or the error log of a logged failure, a directory.
    "LOGDIR": replaced(os.path.join("logs", "ACTIVITY.003")),
    "ERRDIR": with_directories("QUORVELN.ERR", path1="NOWHERE\\TOTALS.BBS"),
    "ERRDR2": replaced("QUORVELN.CFG", "QUORVELN.ERR"),
}
# A success whose display files destroy the run's own files, the totals page or the colours.
WRONG_BULLETINS = {"CLRDIR", "OWNDAT", "OWNCFG", "OWNLOG", "SLASH", "DOTDIR", "SPACE", "OWNERR",
                   "OWNINF", "OWNMKW", "UPDIR", "DRIVE", "LONGD", "EDOT"}
# Where DOSBox answers otherwise than Linux (a create over a directory, a name that is a device
# or a drive in DOS alone).
DOS_ONLY_VERDICTS = {"DISPD", "DISPS", "DISPN", "TMPDIR", "DRIVE", "NODRV", "DEVCON", "DEVAUX",
                     "DEVPRN", "DEVLPT", "DEVCOM", "DEVNUL", "DEVNL1", "TRDOT", "LONGD", "EDOT"}
SCREEN_WIDTH = 79
SUMMARY_ROWS = 22  # the verdict and the warnings, on a 25-row screen with the prompt below


# A host with warnings of several kinds, checked as SET WCNODEID = 3 leaves the environment: a
# variable "WCNODEID " that no run reads, so the run counts as node 001, whose log is there too.
WARNINGS_HOST = "WARNS"
SPACED_NODE = {"WCNODEID ": " 3"}


def with_warnings(directory):
    hosts.lay_out_worked_example(directory)
    shutil.copy(os.path.join(directory, "logs", "ACTIVITY.003"),
                os.path.join(directory, "logs", "ACTIVITY.001"))
    os.makedirs(os.path.join(directory, "QUORVELN.LCD"))
    os.makedirs(os.path.join(directory, "QUORVELN.ELD"))
    hosts.write(os.path.join(directory, "QuorVeln.CLR"), b"1\r\nc\r\n7\r\n9\r\n3\r\nG\r\ne\r\n")
    hosts.write_config(directory, board="THE BOARD  ", period="Daily ")


# DOS's own switches, each run on one sound host, which none of them may change: the output's
# name -> the command line.
SWITCH_HOST = "SWITCH"
SWITCHES = {
    "SWCHECK": "--check",
    "SWCHECK1": "/check",
    "SWCHECK2": "/CHECK",
    "SWHELP": "--help",
    "SWHELP2": "/h",
    "SWHELP3": "/Help",
    "SWVER": "/VERSION",
    "SWTYPO": "/CHECKS",
    "SWTYPO2": "/check more",
}

VERDICT = re.compile(r"verdict: a run here would (?:"
                     r"(?P<success>succeed \(the run's exit code 0\))|"
                     r"(?P<wrong>end as a success \(the run's exit code 0\), but .*)|"
                     r"stop with this error-log entry \(the run's exit code 0\): (?P<entry>.*)|"
                     r"stop with run-time error (?P<status>\d+): .*)$")


def output_file(name):
    return f"C:\\{OUTPUT}\\{name}.TXT"


def unwrapped(lines):
    """A finding wrapped onto `lines` joined again: a line cut inside a word fills the screen's
    width, one cut at a space does not."""
    joined = lines[0].strip()
    for before, line in zip(lines, lines[1:]):
        joined += (b"" if len(before) == SCREEN_WIDTH else b" ") + line.strip()
    return joined


LEAVES = re.compile(r'leaves: "(?P<name>.*)" (?P<fate>made by the run|rewritten|removed)$')
# The Linux check's line, with the file's size; a second name of the same file is left out.
LINUX_LEAVES = re.compile(r'leaves: "(?P<name>.*?)" (?P<fate>made by the run|rewritten|removed)'
                          r'(?:, \d+ bytes(?: \(.*\))?)?$')
# Lock files a run without SHARE stamps where they are there already, which the check does not
# count as left.
STAMPED = {"QUORVELN.LCK", "QUORVELN.ELK"}


def host_name(dos_path, host):
    """The file `dos_path` names from the host directory `host` (a directory under C:\\, or ""
    for the root itself), as a path in it upper-cased."""
    path = dos_path.replace("/", "\\").rstrip(" ").upper()
    if path[1:3] == ":\\":
        path = path[2:]
    if path.endswith(".") and not path.endswith(".."):
        path = path[:-1]  # an empty extension, which DOS drops
    path = path.replace("\\", os.sep)
    whole = path[1:] if path.startswith(os.sep) else os.path.join(host.upper(), path)
    return os.path.relpath(os.path.normpath(whole), host.upper() or ".")


def files_left(report, host):
    """The "leaves:" lines of a check's report as {the file in `host`, upper-cased: its fate}."""
    lines = report.split(b"\r\n")
    joined = []
    for line in lines[lines.index(b"details:"):]:
        if line.startswith(b"  ") and joined:
            joined[-1] = unwrapped([joined[-1], line])
        else:
            joined.append(line)
    left = {}
    for line in joined:
        found = LEAVES.match(line.decode("cp437"))
        if found:
            left[host_name(found["name"], host)] = found["fate"]
    return left


def assert_leaves(test, left, before, after):
    """That the check's `left` names the files that a run made and removed, and each it changed,
    `before` and `after` being the run's host's files."""
    before = {path.upper(): data for path, data in before.items()}
    after = {path.upper(): data for path, data in after.items()}
    told = {fate: {path for path, f in left.items() if f == fate}
            for fate in ("made by the run", "rewritten", "removed")}
    test.assertEqual(told["made by the run"], set(after) - set(before))
    test.assertEqual(told["removed"], set(before) - set(after))
    changed = {path for path in set(before) & set(after)
               if before[path] != after[path] and path not in STAMPED}
    test.assertLessEqual(changed, told["rewritten"])
    test.assertLessEqual(told["rewritten"], set(before))


def host_files(directory):
    return {os.path.relpath(os.path.join(root, name), directory):
            hosts.read(os.path.join(root, name))
            for root, _, names in os.walk(directory) for name in names}


class DosCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        check = os.path.join(os.path.dirname(harness.dos_program()), "QVCHECK.EXE")
        if reason is None and not os.path.exists(check):
            reason = "QVCHECK.EXE is not built beside QUORVELN.EXE"
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-check-")
        cls.mount = os.path.join(cls.temp.name, "c")
        for directory in (PROGRAMS, ALONE, OUTPUT):
            os.makedirs(os.path.join(cls.mount, directory))
        for program in (harness.dos_program(), check):
            shutil.copy(program, os.path.join(cls.mount, PROGRAMS))
        shutil.copy(harness.dos_program(), os.path.join(cls.mount, ALONE))

        steps = []
        keys = []  # (case, "qvcheck", "check" or "run") of each step
        cls.prepared = {}
        cls.before_run = {}
        for name, prepare in CASES.items():
            checked, run = cls.path(name + "C"), cls.path(name + "R")
            prepare(checked)
            prepare(run)
            cls.prepared[name] = host_files(checked)
            cls.before_run[name] = host_files(run)
            steps += [
                Step(name + "C", f"C:\\{PROGRAMS}\\QVCHECK.EXE > {output_file(name + 'Q')}",
                     NODE_3),
                Step(name + "C",
                     f"C:\\{PROGRAMS}\\QUORVELN.EXE --check > {output_file(name + 'E')}", NODE_3),
                Step(name + "R", f"C:\\{PROGRAMS}\\QUORVELN.EXE", NODE_3),
            ]
            keys += [(name, "qvcheck"), (name, "check"), (name, "run")]
        # The missing check: its message goes to standard output, so > catches it.
        worked_example()(cls.path("MISSING"))
        cls.prepared["MISSING"] = host_files(cls.path("MISSING"))
        steps.append(Step("MISSING",
                          f"C:\\{ALONE}\\QUORVELN.EXE --check > {output_file('MISSING')}",
                          NODE_3))
        keys.append(("MISSING", "check"))
        with_warnings(cls.path(WARNINGS_HOST))
        cls.prepared[WARNINGS_HOST] = host_files(cls.path(WARNINGS_HOST))
        steps += [
            Step(WARNINGS_HOST, f"C:\\{PROGRAMS}\\QVCHECK.EXE > {output_file('WARNSQ')}",
                 SPACED_NODE),
            Step(WARNINGS_HOST, f"C:\\{PROGRAMS}\\QVCHECK.EXE", SPACED_NODE,
                 screen=harness.COLOUR_SCREEN),
        ]
        keys += [(WARNINGS_HOST, "qvcheck"), (WARNINGS_HOST, "screen")]
        worked_example()(cls.path(SWITCH_HOST))
        cls.prepared[SWITCH_HOST] = host_files(cls.path(SWITCH_HOST))
        for name, command_line in SWITCHES.items():
            steps.append(Step(SWITCH_HOST, f"C:\\{PROGRAMS}\\QUORVELN.EXE {command_line} > "
                              f"{output_file(name)}", NODE_3))
            keys.append((name, "switch"))
        results = harness.run_in_dosbox(cls.mount, steps)
        cls.exit_codes = {key: result.exit_code for key, result in zip(keys, results)}
        cls.screens = {key: result.screen for key, result in zip(keys, results)}

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    @classmethod
    def path(cls, *parts):
        return os.path.join(cls.mount, *parts)

    def output(self, name):
        return hosts.read(self.path(OUTPUT, name + ".TXT"))

    def verdict(self, name):
        """The check's last line, the verdict, with the lines it wraps onto joined again."""
        lines = self.output(name + "Q").split(b"\r\n")
        self.assertEqual(lines[-1], b"", "the output ends with CR LF")
        last = max(i for i, line in enumerate(lines) if line.startswith(b"verdict:"))
        return unwrapped(lines[last:-1])

    def code(self, name, command):
        return self.exit_codes[(name, command)]

    def test_verdict_and_exit_code_foretell_the_real_run(self):
        for name in CASES:
            with self.subTest(name):
                told = self.verdict(name)
                verdict = VERDICT.match(told.decode("cp437"))
                self.assertIsNotNone(verdict, told)
                run_code = self.code(name, "run")
                log_path = self.path(name + "R", "QUORVELN.ERR")
                log = hosts.read(log_path) if os.path.isfile(log_path) else b""
                if verdict["success"] or verdict["wrong"]:
                    # No entry, though a display file may be the log.
                    self.assertEqual(run_code, 0)
                    self.assertNotIn(b"\r\n     * ", b"\r\n" + log)
                elif verdict["entry"] is not None:
                    self.assertEqual(run_code, 0)
                    self.assertIn(b"\r\n     * " + verdict["entry"].encode("cp437") + b"\r\n",
                                  log)
                else:
                    self.assertEqual(run_code, int(verdict["status"]))
                    self.assertEqual(log, b"")
                self.assertEqual(self.code(name, "qvcheck"), 0 if verdict["success"] else 1)

    def test_the_hosts_give_each_kind_of_verdict(self):
        verdicts = {name: self.verdict(name) for name in CASES}
        self.assertIn(b"would succeed", verdicts["SOUND"])
        self.assertIn(b"Configuration file not found.", verdicts["NOCFG"])
        self.assertIn(b"Error reading logs/ACTIVITY.003.", verdicts["NOLOG"])
        self.assertIn(b"Statistics out of range", verdicts["RANGE"])
        self.assertIn(b"run-time error 3: path not found (NOWHERE\\PERIOD.BBS)",
                      verdicts["PERIOD"])
        self.assertIn(b"run-time error 2: file not found (a file with no name", verdicts["NONAME"])
        self.assertIn(b"run-time error 5: file access denied (QUORVELN.ERR)", verdicts["ERRDIR"])
        for name in WRONG_BULLETINS:
            with self.subTest(name):
                self.assertIn(b"but the bulletins it publishes would be wrong", verdicts[name])

    def files_left(self, name):
        return files_left(self.output(name + "Q"), name + "C")

    def test_the_files_left_are_those_the_run_leaves(self):
        for name in CASES:
            with self.subTest(name):
                assert_leaves(self, self.files_left(name), self.before_run[name],
                              host_files(self.path(name + "R")))

    def test_quorveln_check_passes_on_what_qvcheck_says(self):
        for name in CASES:
            with self.subTest(name):
                self.assertEqual(self.output(name + "E"), self.output(name + "Q"))
                self.assertEqual(self.code(name, "check"), self.code(name, "qvcheck"))

    def test_the_checks_touch_nothing(self):
        for name in CASES:
            with self.subTest(name):
                self.assertEqual(host_files(self.path(name + "C")), self.prepared[name])

    def test_a_missing_qvcheck_is_named_with_the_exit_code_of_file_not_found(self):
        self.assertEqual(self.code("MISSING", "check"), 2)
        self.assertIn(f"file not found (C:\\{ALONE}\\QVCHECK.EXE)\r\n".encode("cp437"),
                      self.output("MISSING"))
        self.assertEqual(host_files(self.path("MISSING")), self.prepared["MISSING"])

    def test_a_name_with_a_space_and_standing_locks_are_warned_of_on_the_first_screen(self):
        self.assertEqual(self.code(WARNINGS_HOST, "qvcheck"), 1)
        self.assertEqual(host_files(self.path(WARNINGS_HOST)), self.prepared[WARNINGS_HOST])
        lines = self.output("WARNSQ").split(b"\r\n")
        head = b" ".join(line.strip() for line in lines[:lines.index(b"details:")])
        self.assertTrue(head.startswith(b"verdict: a run here would end as a success (the run's "
                                        b"exit code 0), but the bulletins"), head)
        for told in (b'warning: "WCNODEID " is set to " 3", a name with a space at its end',
                     b"warning: the lock directory QUORVELN.LCD stands",
                     b"warning: QuorVeln.CLR gives the bar colour as \"G\", not a hex digit"):
            self.assertIn(told, head)
        self.assertRegex(head, rb"and \d+ more warnings? below$")
        self.assertIn(b"warning: QuorVeln.CLR writes the frame and bar text colours in a small "
                      b"letter: the pages carry @1c@ and @Ge@",
                      b" ".join(line.strip() for line in lines))

    def test_on_the_screen_the_summary_ends_the_report_and_stays_in_view(self):
        screen = self.screens[(WARNINGS_HOST, "screen")]
        self.assertEqual(self.code(WARNINGS_HOST, "screen"), 1)
        rows = [bytes(screen[(row * harness.SCREEN_COLUMNS + column) * 2]
                      for column in range(harness.SCREEN_COLUMNS)).rstrip()
                for row in range(harness.SCREEN_ROWS)]
        while rows and not rows[-1]:
            rows.pop()
        self.assertIn(b"summary:", rows)
        summary = rows[rows.index(b"summary:") + 1:]
        verdict = next(i for i, row in enumerate(summary) if row.startswith(b"verdict:"))
        self.assertEqual(b" ".join(row.strip() for row in summary[verdict:]),
                         self.verdict(WARNINGS_HOST))
        self.assertTrue(summary[0].startswith(b"warning:"), summary)

    def test_dos_switches_in_any_letter_case_are_the_flags_and_near_misses_are_refused(self):
        self.assertEqual(host_files(self.path(SWITCH_HOST)), self.prepared[SWITCH_HOST])
        self.assertIn(b"verdict: a run here would succeed", self.output("SWCHECK"))
        for name in ("SWCHECK1", "SWCHECK2"):
            with self.subTest(name):
                self.assertEqual(self.output(name), self.output("SWCHECK"))
                self.assertEqual(self.code(name, "switch"), 0)
        for name in ("SWHELP2", "SWHELP3"):
            with self.subTest(name):
                self.assertEqual(self.output(name), self.output("SWHELP"))
                self.assertEqual(self.code(name, "switch"), 0)
        self.assertTrue(self.output("SWHELP").startswith(b"usage: quorveln "))
        self.assertEqual((self.code("SWVER", "switch"), self.output("SWVER")),
                         (0, b"quorveln 1.20\r\n"))
        self.assertEqual((self.code("SWTYPO", "switch"), self.output("SWTYPO").split(b"\r\n")[0]),
                         (2, b"quorveln: unknown flag /CHECKS"))
        self.assertEqual((self.code("SWTYPO2", "switch"), self.output("SWTYPO2").split(b"\r\n")[0]),
                         (2, b"quorveln: /check takes no arguments"))

    def test_the_verdicts_are_those_of_the_linux_check(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        env = dict({k: v for k, v in os.environ.items() if k != "WCNODEID"}, **NODE_3)
        for name, prepare in CASES.items():
            if name in DOS_ONLY_VERDICTS:
                continue
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                prepare(directory)
                linux_check = subprocess.run([linux, "--check"], cwd=directory, env=env,
                                             stdin=subprocess.DEVNULL, capture_output=True)
                lines = linux_check.stdout.decode("cp437").rstrip("\n").split("\n")
                self.assertEqual(self.verdict(name), lines[-1].encode("cp437"))
                self.assertEqual(self.code(name, "qvcheck"), linux_check.returncode)
                # The sizes aside, which the DOS check does not tell.
                left = {host_name(found["name"], directory): found["fate"]
                        for found in map(LINUX_LEAVES.match, lines) if found}
                self.assertEqual(self.files_left(name), left)

    def test_the_report_fits_the_screen_with_the_verdict_first(self):
        for name in list(CASES) + [WARNINGS_HOST]:
            with self.subTest(name):
                lines = self.output(name + "Q").split(b"\r\n")
                for line in lines:
                    self.assertLessEqual(len(line), SCREEN_WIDTH, line)
                head = lines[:lines.index(b"details:")]
                self.assertLessEqual(len(head), SUMMARY_ROWS)
                end = next((i for i, line in enumerate(head)
                            if i > 0 and line.startswith(b"warning:")), len(head))
                self.assertEqual(unwrapped(head[:end]), self.verdict(name))
        # The long path is cut in the middle where a line cannot hold it, the cut shown.
        self.assertIn(b"...", self.output("LONGQ"))

def read_only(layout, *names):
    """A FreeDOS case: the host of `layout` with old files `names` made and marked read-only."""
    def lay_out(host):
        layout(host)
        for name in names:
            if not os.path.exists(os.path.join(host, name)):
                hosts.write(os.path.join(host, name), b"old\r\n")
    return lay_out, lambda disk: disk.attrib("+r", *names), None


# Where a DOS kernel answers otherwise than DOSBox: a create over a directory is 5, not 2, and a
# name ending in "\\" is a path not found; a name the kernel reads with its trailing space
# dropped, so that the run writes both pages into one file; names with wildcards or a "+", which
# the kernel refuses to create; and read-only attributes, which
# DOSBox does not keep; and a full root directory. Name -> (lay out the host, prepare its disk,
# make the disk or None for the harness's own).
FREEDOS_CASES = {name: (CASES[name], None, None) for name in (
    "DISPD", "DISPS", "TMPDIR", "LCKDIR", "DISPN", "SPACE", "ERRDIR", "LOGDIR", "DEVNUL",
    "DEVNL1", "UPDIR", "STAR1", "STAR2", "PLUS", "TRDOT", "EDOT")}
FREEDOS_CASES.update({
    "ROTOT": read_only(worked_example(), "TOTALS.BBS"),
    "ROPER": read_only(worked_example(), "PERIOD.BBS"),
    "RODAT": read_only(worked_example(), "QUORVELN.DAT"),
    "ROERR": read_only(worked_example(path1="NOWHERE\\TOTALS.BBS"), "QUORVELN.ERR"),
    "ROTMP": read_only(CASES["TMPBTH"], "QUORVELN.TMP"),
    "ROTMP2": read_only(CASES["TMPONL"], "QUORVELN.TMP"),
    "ROLCK": read_only(worked_example(), "QUORVELN.LCK", "QUORVELN.ELK"),
    "ROOT0": (worked_example(), fill_root(0), freedos.hard_disk(16, 16, 4, 512)),
    "ROOTNC": (without("QUORVELN.CFG"), fill_root(0), freedos.hard_disk(16, 16, 4, 512)),
})
# A disk short of clusters (of 2048 bytes) or a root short of entries, the check's report on the
# screen alone, as a report file would take some of them. With none free, or too few for the lock
# directory, its stamp and QUORVELN.TMP, the check foresees the run's error; a few more, and it
# cannot: the error DOS gives a full root, or the pages' sizes, decide. With room, it is silent.
ROOM_CASES = {
    **{"FULL%d" % free: (worked_example(), fill_clusters(free, False), freedos.hard_disk(16, 16, 4))
       for free in (0, 1, 2, 4, 40)},
    **{"ROOT%d" % free: (worked_example(), fill_root(free), freedos.hard_disk(16, 16, 4, 512))
       for free in (1, 2, 3, 9)},
}
# No log, so the run ends with an entry, which the error log's lock directory leaves no room for.
ROOM_CASES["FULLNL"] = (without("logs", "ACTIVITY.003"), fill_clusters(2, False),
                        freedos.hard_disk(16, 16, 4))
CANNOT_FORESEE = {"FULL4", "ROOT1", "ROOT2", "ROOT3", "FULLNL"}
FREEDOS_CASES.update(ROOM_CASES)
# A line of the screen cut at the width may have lost the space at the cut.
CANNOT = re.compile(r"verdict: cannot foresee how a run here would end: .*;\s?with\s?room\s?enough,")
# The exit codes a cannot-foresee verdict names as those a run may end with.
NAMED_CODE = re.compile(r"(?:run-time error|exit code) (\d+)|(\d+) on FreeDOS")
FORESEEN_EXIT_CODE = re.compile(r"the run's exit code (\d+)")
REPORT = "REPORT.TXT"  # the check's report in a file, beside the one on the screen


class DosCheckOnFreeDosTest(unittest.TestCase):
    """QVCHECK.EXE and QUORVELN.EXE on FreeDOS, each on its own copy of one host: the exit code
    the check foresees is the one the kernel's run ends with, the entry it foresees the one the
    run logs, and it warns where the run publishes wrong bulletins."""

    def test_the_foreseen_exit_code_is_the_kernels(self):
        reason = freedos.why_freedos_cannot_run()
        check = os.path.join(os.path.dirname(harness.dos_program() or ""), "QVCHECK.EXE")
        if reason is None and not os.path.exists(check):
            reason = "QVCHECK.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="dos-check-freedos-") as work:
            runs = {}
            for name, (lay_out, prepare, make_disk) in FREEDOS_CASES.items():
                for role in ("check", "run"):
                    runs[(name, role)] = (os.path.join(work, name + role), prepare, make_disk)
                    lay_out(runs[(name, role)][0])
            before = {name: host_files(runs[(name, "run")][0]) for name in FREEDOS_CASES}
            outcomes = run_checks_and_runs(runs, check)
            after = {name: host_files(runs[(name, "run")][0]) for name in FREEDOS_CASES}
            # Where the disk had room for it.
            reports = {name: hosts.read(os.path.join(runs[(name, "check")][0], REPORT))
                       for name in FREEDOS_CASES
                       if os.path.exists(os.path.join(runs[(name, "check")][0], REPORT))}
            space_pages = os.listdir(os.path.join(runs[("SPACE", "run")][0], "DISP"))
            logs = {name: hosts.read(os.path.join(host, "QUORVELN.ERR"))
                    for (name, role), (host, _, _) in runs.items()
                    if role == "run" and os.path.isfile(os.path.join(host, "QUORVELN.ERR"))}
        for name in FREEDOS_CASES:
            with self.subTest(name):
                check_outcome = outcomes[(name, "check")]
                check_code = freedos.exit_code(check_outcome)
                rows = [row.rstrip().encode("cp437") for row in check_outcome.screen.splitlines()]
                last = max(i for i, row in enumerate(rows) if row.startswith(b"verdict:"))
                end = next((i for i in range(last + 1, len(rows))
                            if not rows[i].startswith(b"  ")), len(rows))
                told = unwrapped(rows[last:end])
                run_code = freedos.exit_code(outcomes[(name, "run")])
                cannot = CANNOT.match(told.decode("cp437"))
                self.assertEqual(cannot is not None, name in CANNOT_FORESEE, told)
                if cannot:
                    self.assertEqual(check_code, 3)
                    named = {int(a or b) for a, b in NAMED_CODE.findall(told.decode("cp437"))}
                    self.assertIn(run_code, named, told)
                    continue
                verdict = VERDICT.match(told.decode("cp437"))
                self.assertIsNotNone(verdict, told)
                foreseen = FORESEEN_EXIT_CODE.search(verdict.group(0))
                self.assertEqual(int(foreseen.group(1)), run_code, told)
                self.assertEqual(check_code, 0 if verdict["success"] else 1)
                if verdict["entry"] is not None:
                    self.assertIn(b"\r\n     * " + verdict["entry"].encode("cp437") + b"\r\n",
                                  logs.get(name, b""))
                self.assertEqual(verdict["wrong"] is not None, name in WRONG_BULLETINS, told)
                if name in reports:
                    assert_leaves(self, files_left(reports[name], ""), before[name], after[name])
        self.assertGreater(len(reports), len(FREEDOS_CASES) // 2)
        # The period page went over the totals page.
        self.assertEqual(space_pages, ["TOTALS.BBS"])


def run_checks_and_runs(runs, check):
    """Runs QVCHECK.EXE, its screen kept, on the (host, prepare, make_disk) of the (name, "check")
    keys and QUORVELN.EXE on the others, at once; returns their Outcomes. A boot that never
    reached the program is tried once more, and so is a check cut off by the time limit on a
    loaded machine, as it changes nothing."""
    def start(key, host, prepare, make_disk):
        checks = key[1] == "check"
        exe = check if checks else harness.dos_program()
        for _ in range(2):
            outcome = freedos.fdvm().run_host_dir(
                host, exe, "3", make_disk=make_disk, prepare=prepare, timeout=60.0, hold=checks,
                before=[f"A:\\Q.EXE > {REPORT}"] if checks and key[0] not in ROOM_CASES else [])
            if outcome.status == "exit" or (outcome.started and not checks):
                break
        return outcome
    with concurrent.futures.ThreadPoolExecutor(freedos.PARALLEL_RUNS) as pool:
        futures = {key: pool.submit(start, key, *run) for key, run in runs.items()}
        return {key: future.result() for key, future in futures.items()}


if __name__ == "__main__":
    harness.main()
