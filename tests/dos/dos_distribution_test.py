"""The DOS distribution, build/dos/QVLNnnn.ZIP, unpacked and held to what a sysop's file area
and DOS expect: 8.3 names in capitals, text in code page 437 with CR LF line ends and at most
79 columns, a FILE_ID.DIZ of at most 10 lines of 45 characters, the programs as built, a
sample QUORVELN.CFG that the program reads as the six lines meant, and a QUORVELN.DOC that
lists every message the program writes into the error log (taken from the program's own table)
and every run-time exit code, and names no file the archive does not hold. Where a claim of the
manual can be run, it is: its batch file's ERRORLEVEL ladder, its message with a path in small
letters and its quoted colour warning (the Linux build), and the codes of a full disk on FreeDOS.
"""

import os
import re
import subprocess
import tempfile
import unittest
import zipfile

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos
from dos_freedos_resume_test import DISK_MIB, ROOT_ENTRIES, SECTORS_PER_CLUSTER, fill_clusters
from dos_freedos_resume_test import fill_root
from dosbox_harness import TOP

DOS_NAME = re.compile(rb"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")
PROGRAMS = ("QUORVELN.EXE", "QVCHECK.EXE")
TEXTS = ("QUORVELN.DOC", "FILE_ID.DIZ", "QUORVELN.CFG")
# The configuration's lines: capacity, and whether the value is a directory.
CONFIG_LINES = [(50, False), (15, False), (67, True), (67, True), (80, False), (80, False)]
# The DOS errors a run's file operations give in DOSBox and on a DOS kernel (FreeDOS's 4 for a
# full root directory, 6 on a failing disk, 28 on a full one), which the manual explains one by
# one.
RUN_TIME_EXIT_CODES = (2, 3, 4, 5, 6, 28, 32, 33, 83, 100, 101)
# The exit codes a full disk ends a run with, which the batch file's ERRORLEVEL ladder must tell
# from the others.
FULL_DISK_EXIT_CODES = (4, 28, 101)
C_STRING = r'"((?:[^"\\]|\\.)*)"'


def program_version():
    with open(os.path.join(TOP, "src", "common", "product.h")) as f:
        return re.search(r'kProgramVersion = "([0-9.]+)"', f.read()).group(1)


def dos_lines(data):
    """The lines of a DOS text, each without its CR LF; None when a line does not end with
    CR LF or a CR or LF stands alone."""
    if not data.endswith(b"\r\n"):
        return None
    lines = data[:-2].split(b"\r\n")
    if any(b"\r" in line or b"\n" in line for line in lines):
        return None
    return lines


def source_files():
    for root, _, names in os.walk(os.path.join(TOP, "src")):
        for name in sorted(names):
            if name.endswith((".h", ".cc")) and not name.endswith("_test.cc"):
                yield os.path.join(root, name)


def log_messages():
    """Every error-log message the program defines, wherever in src/ it is defined, as
    (name, before, after): a message about a file is before, the file's path, after."""
    definition = re.compile(r"constexpr\s+LogMessage\s+(k\w+)\s*=\s*\{\s*" + C_STRING +
                            r"\s*,\s*" + C_STRING + r"\s*\}")
    found = []
    for path in source_files():
        with open(path) as f:
            text = f.read()
        matches = definition.findall(text)
        # A definition the pattern cannot read would escape the manual's check.
        assert len(matches) == len(re.findall(r"constexpr\s+LogMessage\s", text)), path
        found += matches
    return found


def dos_error_meaning(code):
    """The meaning of the code as the run-time error's message says it, the table's or the one
    for codes the table lacks."""
    with open(os.path.join(TOP, "src", "platform", "dos_error.h")) as f:
        text = f.read()
    codes = dict(re.findall(r"constexpr uint16_t (kDos\w+) = (\d+);", text))
    meanings = {int(codes[name]): meaning
                for name, meaning in re.findall(r"\{(kDos\w+), " + C_STRING + r"\}", text)}
    otherwise = re.search(r"DescribeDosError\(.*?\n  return " + C_STRING + ";", text, re.S)
    return meanings.get(code, otherwise.group(1))


def run_linux(linux, directory, arguments=(), environment=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("WCNODEID", "QUORVELN_"))}
    env.update(environment or {})
    return subprocess.run([linux, *arguments], cwd=directory, env=env, capture_output=True,
                          stdin=subprocess.DEVNULL)


def read_as_the_program_does(data):
    """QUORVELN.CFG's lines as the run's text reader takes them: the text ends at the first
    Ctrl-Z, a CR ends a line and an LF straight after it belongs to that end."""
    text = data.split(b"\x1a", 1)[0]
    lines = re.split(rb"\r\n?", text)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


class DosDistributionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        program = harness.dos_program()
        if program is None:
            raise unittest.SkipTest("build/dos/QUORVELN.EXE is not built (set QUORVELN_DOS_EXE "
                                    "or build the dos preset)")
        cls.build = os.path.dirname(program)
        cls.zip_name = "QVLN" + program_version().replace(".", "") + ".ZIP"
        path = os.path.join(cls.build, cls.zip_name)
        if not os.path.exists(path):
            raise unittest.SkipTest(f"{path} is not built")
        with zipfile.ZipFile(path) as archive:
            cls.bad_entry = archive.testzip()
            cls.names = [info.filename for info in archive.infolist()]
            cls.files = {name: archive.read(name) for name in cls.names}

    def test_the_archive_holds_the_five_files_whole(self):
        self.assertIsNone(self.bad_entry)
        self.assertEqual(sorted(self.names), sorted(PROGRAMS + TEXTS))

    def test_every_name_is_8_3_in_capitals(self):
        for name in [self.zip_name] + self.names:
            with self.subTest(name):
                self.assertRegex(name.encode(), DOS_NAME)

    def test_the_programs_are_the_built_ones(self):
        for name in PROGRAMS:
            with self.subTest(name):
                with open(os.path.join(self.build, name), "rb") as f:
                    self.assertEqual(self.files[name], f.read())
                self.assertEqual(self.files[name][:2], b"MZ")

    def test_texts_are_code_page_437_with_cr_lf_in_79_columns(self):
        for name in TEXTS:
            with self.subTest(name):
                data = self.files[name]
                lines = dos_lines(data)
                self.assertIsNotNone(lines, "every line ends with CR LF, and only there")
                for number, line in enumerate(lines, start=1):
                    self.assertLessEqual(len(line), 79, f"line {number}: {line!r}")
                    self.assertFalse(any(b < 0x20 or b == 0x7F for b in line),
                                     f"line {number} holds a control character: {line!r}")
                # UTF-8 left as it was would show on DOS as pairs of strange glyphs.
                if any(b > 127 for b in data):
                    with self.assertRaises(UnicodeDecodeError):
                        data.decode("utf-8")

    def manual(self):
        return self.files["QUORVELN.DOC"].decode("cp437").replace("\r\n", "\n")

    def test_the_manual_lists_every_error_log_message_as_written(self):
        messages = log_messages()
        self.assertGreaterEqual(len(messages), 10, "the table of messages was not found")
        manual = self.manual()
        for name, before, after in messages:
            with self.subTest(name):
                if after:
                    # Shown with a path, as a run writes it: C:\HOST\MAKEWILD.DAT not found.
                    shape = re.escape(before) + r"[A-Z]:\\\S*[A-Z]" + re.escape(after)
                else:
                    shape = r"^ " + re.escape(before) + r"$"
                self.assertTrue(re.search(shape, manual, re.M), f"no line shows {shape!r}")

    def test_the_manual_explains_every_run_time_exit_code(self):
        manual = self.manual()
        for code in RUN_TIME_EXIT_CODES:
            with self.subTest(code):
                shape = rf"^ +{code}  {re.escape(dos_error_meaning(code))}  +[A-Z]"
                self.assertTrue(re.search(shape, manual, re.M), f"no line shows {shape!r}")

    def test_the_batch_files_errorlevel_ladder_tells_a_full_disk(self):
        """The ladder as DOS runs it: the first IF ERRORLEVEL n whose n the code reaches."""
        ladder = [(int(n), label) for n, label in
                  re.findall(r"^ +IF ERRORLEVEL (\d+) GOTO (\w+)$", self.manual(), re.M)]
        self.assertTrue(ladder, "the manual shows no ERRORLEVEL ladder")

        def label(code):
            return next((label for n, label in ladder if code >= n), None)
        for code in RUN_TIME_EXIT_CODES:
            with self.subTest(code):
                self.assertEqual(label(code), "FULL" if code in FULL_DISK_EXIT_CODES else "FAILED")
        self.assertIsNone(label(0))

    def linux_or_skip(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        return linux

    def test_the_manual_shows_a_path_in_a_message_as_a_run_writes_it(self):
        """Its example of a directory in small letters, run: the path stays as written."""
        example = re.search(r"^ +(([a-z]:\\[a-z\\]+\\)MAKEWILD\.DAT not found\.)$", self.manual(),
                            re.M)
        self.assertIsNotNone(example, "the manual shows no message with a path in small letters")
        linux = self.linux_or_skip()
        with tempfile.TemporaryDirectory() as directory:
            host = os.path.join(directory, "host")
            os.makedirs(host)
            with open(os.path.join(host, "QUORVELN.CFG"), "wb") as out:
                out.write(b"B\r\nDaily\r\n" + example.group(2).encode() + b"\r\nlogs\\\r\n"
                          b"T.BBS\r\nP.BBS\r\n")
            run = run_linux(linux, host, environment={"QUORVELN_DRIVE_C": directory})
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(os.path.join(host, "QUORVELN.ERR"), "rb") as f:
                entry = f.read().split(b"\r\n")
        self.assertEqual(entry[1], b"     * " + example.group(1).encode())

    def test_the_manual_quotes_the_colour_warning_the_check_gives(self):
        """Its quoted warning of a colour digit in a small letter, held to the check's."""
        quoted = re.findall(r"^ +(warning: QuorVeln\.CLR .*)$", self.manual(), re.M)
        self.assertTrue(quoted, "the manual quotes no warning of the colour file")
        linux = self.linux_or_skip()
        with tempfile.TemporaryDirectory() as directory:
            hosts.lay_out_worked_example(directory)
            hosts.write(os.path.join(directory, "QuorVeln.CLR"),
                        b"0\r\nc\r\n7\r\n9\r\n3\r\n4\r\nE\r\n")
            check = run_linux(linux, directory, ["--check"], {"WCNODEID": "3"})
        told = check.stdout.decode("utf-8").splitlines()
        for warning in quoted:
            with self.subTest(warning):
                self.assertTrue(any(line.startswith(warning) for line in told), told)

    def test_the_manual_names_no_file_the_archive_lacks(self):
        manual = self.manual()
        self.assertNotIn("README", manual.upper())
        for name in set(re.findall(r"\b[A-Z0-9_]+\.(?:EXE|DOC|DIZ|ZIP)\b", manual)):
            with self.subTest(name):
                self.assertIn(name, self.names)

    def test_file_id_diz_fits_the_file_area(self):
        lines = dos_lines(self.files["FILE_ID.DIZ"])
        self.assertLessEqual(len(lines), 10)
        for line in lines:
            self.assertLessEqual(len(line), 45, line)
        self.assertIn(program_version().encode(), lines[0])

    def test_the_sample_configuration_is_read_as_six_lines_meant(self):
        lines = read_as_the_program_does(self.files["QUORVELN.CFG"])
        self.assertEqual(len(lines), len(CONFIG_LINES), lines)
        for line, (capacity, is_directory) in zip(lines, CONFIG_LINES):
            with self.subTest(line):
                self.assertTrue(line, "no line is empty")
                self.assertLessEqual(len(line), capacity)
                self.assertEqual(line, line.rstrip(b" "), "no spaces at the end")
                if is_directory:
                    self.assertTrue(line.endswith(b"\\"), "a directory ends in \\")

    def test_the_linux_check_reads_the_sample_without_a_warning_about_its_lines(self):
        linux = harness.linux_program()
        if linux is None:
            harness.skip_unless_ci(self, "there is no Linux build to compare with (set "
                                   "QUORVELN_LINUX_BINARY or build the dev preset)")
        expected = read_as_the_program_does(self.files["QUORVELN.CFG"])
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "QUORVELN.CFG"), "wb") as out:
                out.write(self.files["QUORVELN.CFG"])
            check = subprocess.run([linux, "--check"], cwd=directory, capture_output=True,
                                   stdin=subprocess.DEVNULL)
        told = check.stdout.decode("utf-8").splitlines()
        values = [re.match(r'line \d, [^:]+: "(.*)"$', line).group(1).encode("cp437")
                  for line in told if re.match(r"line \d, ", line)]
        self.assertEqual(values, expected)
        self.assertEqual([line for line in told if line.startswith("warning: line")], [])


class FullDiskOnFreeDosTest(unittest.TestCase):
    """What a full disk gives on a DOS kernel is what the manual's ladder sends to FULL: a host
    on a FAT16 disk without a free cluster, and one whose root directory has no free entry."""

    def test_a_full_disk_ends_with_a_code_the_ladder_calls_full(self):
        reason = freedos.why_freedos_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        disk = freedos.hard_disk(DISK_MIB, 16, SECTORS_PER_CLUSTER, ROOT_ENTRIES)
        with tempfile.TemporaryDirectory(prefix="freedos-full-") as temp:
            runs = {}
            for name, prepare in (("clusters", fill_clusters(0, False)), ("root", fill_root(0))):
                host = os.path.join(temp, name)
                hosts.lay_out_worked_example(host)
                runs[name] = dict(host=host, make_disk=disk, prepare=prepare)
            codes = {name: freedos.exit_code(outcome)
                     for name, outcome in freedos.run_all(runs).items()}
        self.assertEqual(codes, {"clusters": 28, "root": 4})
        self.assertTrue(set(codes.values()) <= set(FULL_DISK_EXIT_CODES))


if __name__ == "__main__":
    harness.main()
