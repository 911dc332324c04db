"""The DOS check's foresight of the run's create (ForeseeCreate) held against the create itself,
in DOSBox and on a DOS kernel (FreeDOS in qemu): QVASK.EXE F tells the foresight's answer for
each name of a list on one copy of a disk state, QVASK.EXE C does the run's create of each name
on another copy, and the two must agree name by name. The names are those a sysop may write as
a display file: directories, a name ending in "\\", missing directories and drives, devices,
wildcards, characters and dots a DOS refuses, a read-only file (kept by FreeDOS alone).

No two names of a list are one file, so a create of one leaves the others' answers as they were.
"""

import concurrent.futures
import os
import shutil
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos
from dosbox_harness import Step

NAMES = [
    "NEW.BBS", "FILE.TXT", "file2.txt", "RO.TXT", "DIR", "DIR\\", "MISS\\", "NOWHERE\\X",
    "NOWHERE/X", "Q:\\X", "DIR\\..\\Y.BBS", ".\\Z.BBS", "C:W.BBS", "TOOLONGNAME.BBS",
    "A.BBSX", "X.", "NUL", "NUL.BBS", "CON", "PRN", "*.BBS", "PERIO?.BBS", "PER|OD.BBS",
    "A+B.BBS", "TOTALS.BBS.", "A.B.C", ".X", " LEAD", "A=B", "A,B", "A;B", "A[B", "A\"B",
    "A<B",
]
LIST = "ASK.TXT"


def ask_tool():
    program = harness.dos_program()
    path = os.path.join(os.path.dirname(program), "QVASK.EXE") if program else None
    return path if path and os.path.exists(path) else None


def lay_out(directory):
    """The disk state the names meet: a directory, files, one to be marked read-only."""
    os.makedirs(os.path.join(directory, "DIR"))
    for name in ("FILE.TXT", "FILE2.TXT", "RO.TXT"):
        hosts.write(os.path.join(directory, name), b"old\r\n")
    hosts.write(os.path.join(directory, LIST), hosts.crlf_lines(NAMES))


def answers(text):
    """{name: (the create's or the foresight's answer, the questions' answers)} of QVASK's
    output."""
    lines = text.decode("cp437").split("\r\n")
    assert lines[-1] == "", "the output ends with CR LF"
    found = {}
    for line in lines[:-1]:
        for name in NAMES:  # a name may hold "|"
            if line.startswith(name + "|"):
                answer, _, questions = line[len(name) + 1:].partition("|")
                found[name] = (int(answer), questions)
    return found


class ForesightTest:
    def assert_foresees(self, foreseen, created):
        self.assertEqual(set(foreseen), set(NAMES))
        self.assertEqual(set(created), set(NAMES))
        for name in NAMES:
            with self.subTest(name):
                self.assertEqual(foreseen[name][0], created[name][0], foreseen[name][1])


class DosBoxForesightTest(ForesightTest, unittest.TestCase):
    def test_the_foresight_answers_as_the_create(self):
        reason = harness.why_dos_program_cannot_run()
        if reason is None and ask_tool() is None:
            reason = "QVASK.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="dos-foresight-") as temp:
            mount = os.path.join(temp, "c")
            os.makedirs(mount)
            shutil.copy(ask_tool(), mount)
            for mode in "FC":
                lay_out(os.path.join(mount, "STATE" + mode))
            harness.run_in_dosbox(mount, [
                Step("STATE" + mode, f"C:\\QVASK.EXE {mode} {LIST} > C:\\{mode}.OUT", {})
                for mode in "FC"])
            foreseen, created = (answers(hosts.read(os.path.join(mount, mode + ".OUT")))
                                 for mode in "FC")
        self.assert_foresees(foreseen, created)


class FreeDosForesightTest(ForesightTest, unittest.TestCase):
    def test_the_foresight_answers_as_the_create(self):
        reason = freedos.why_freedos_cannot_run()
        if reason is None and ask_tool() is None:
            reason = "QVASK.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        freedos.fdvm()
        with tempfile.TemporaryDirectory(prefix="freedos-foresight-") as temp:
            def ask(mode):
                host = os.path.join(temp, mode)
                os.makedirs(host)
                lay_out(host)
                outcome = freedos.fdvm().run_host_dir(
                    host, ask_tool(), "", prepare=lambda disk: disk.attrib("+r", "RO.TXT"),
                    before=[f"A:\\Q.EXE {mode} {LIST} > {mode}.OUT"], timeout=40.0)
                path = os.path.join(host, mode + ".OUT")
                self.assertTrue(os.path.exists(path), outcome.describe())
                return answers(hosts.read(path))
            with concurrent.futures.ThreadPoolExecutor(2) as pool:
                foreseen, created = pool.map(ask, "FC")
        self.assert_foresees(foreseen, created)


if __name__ == "__main__":
    harness.main()
