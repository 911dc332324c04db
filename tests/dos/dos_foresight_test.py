"""The DOS check's foresight of the run's create (ForeseeCreate) held against the create itself,
in DOSBox and on a DOS kernel (FreeDOS in qemu): QVASK.EXE F tells the foresight's answer for
each name of a list on one copy of a disk state, QVASK.EXE C does the run's create of each name
on another copy, and the two must agree name by name. The names are those a sysop may write as
a display file: directories, a name ending in "\\", missing directories and drives, devices,
wildcards, characters and dots a DOS refuses, a read-only file (kept by FreeDOS alone); and on
FreeDOS, a root directory with no free entry, where the state is the root of the disk.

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
from dos_freedos_resume_test import fill_root
from dosbox_harness import Step

NAMES = [
    "NEW.BBS", "FILE.TXT", "file2.txt", "RO.TXT", "DIR", "DIR\\", "MISS\\", "NOWHERE\\X",
    "NOWHERE/X", "Q:\\X", "DIR\\..\\Y.BBS", ".\\Z.BBS", "C:W.BBS", "TOOLONGNAME.BBS",
    "A.BBSX", "X.", "NUL", "NUL.BBS", "CON", "PRN", "*.BBS", "PERIO?.BBS", "PER|OD.BBS",
    "A+B.BBS", "TOTALS.BBS.", "A.B.C", ".X", " LEAD", "A=B", "A,B", "A;B", "A[B", "A\"B",
    "A<B",
]
# In a full root: new names there and by other spellings, one in a directory with room, and
# names that exist.
FULL_ROOT_NAMES = ["NEW.BBS", "C:\\NEW2.BBS", "\\NEW3.BBS", "DIR\\NEW.BBS", "FILE.TXT", "RO.TXT",
                   "DIR"]
LIST = "ASK.TXT"


def ask_tool():
    program = harness.dos_program()
    path = os.path.join(os.path.dirname(program), "QVASK.EXE") if program else None
    return path if path and os.path.exists(path) else None


def lay_out(directory, names):
    """The disk state the names meet: a directory, files, one to be marked read-only."""
    os.makedirs(os.path.join(directory, "DIR"))
    for name in ("FILE.TXT", "FILE2.TXT", "RO.TXT"):
        hosts.write(os.path.join(directory, name), b"old\r\n")
    hosts.write(os.path.join(directory, LIST), hosts.crlf_lines(names))


def answers(text, names):
    """{name: (the create's or the foresight's answer, the questions' answers)} of QVASK's
    output."""
    lines = text.decode("cp437").split("\r\n")
    assert lines[-1] == "", "the output ends with CR LF"
    found = {}
    for line in lines[:-1]:
        for name in names:  # a name may hold "|"
            if line.startswith(name + "|"):
                answer, _, questions = line[len(name) + 1:].partition("|")
                found[name] = (int(answer), questions)
    return found


class ForesightTest:
    def assert_foresees(self, foreseen, created, names):
        self.assertEqual(set(foreseen), set(names))
        self.assertEqual(set(created), set(names))
        for name in names:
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
                lay_out(os.path.join(mount, "STATE" + mode), NAMES)
            harness.run_in_dosbox(mount, [
                Step("STATE" + mode, f"C:\\QVASK.EXE {mode} {LIST} > C:\\{mode}.OUT", {})
                for mode in "FC"])
            foreseen, created = (answers(hosts.read(os.path.join(mount, mode + ".OUT")), NAMES)
                                 for mode in "FC")
        self.assert_foresees(foreseen, created, NAMES)


def read_only_file(disk):
    disk.attrib("+r", "RO.TXT")


def full_root(disk):
    """RO.TXT read-only, and the root full but for the entry of QVASK's output."""
    read_only_file(disk)
    fill_root(1)(disk)


# On FreeDOS: the state's name -> (its names, prepare its disk, make the disk or None).
FREEDOS_STATES = {
    "plain": (NAMES, read_only_file, None),
    "full root": (FULL_ROOT_NAMES, full_root, freedos.hard_disk(16, 16, 4, 512)),
}


class FreeDosForesightTest(ForesightTest, unittest.TestCase):
    def test_the_foresight_answers_as_the_create(self):
        reason = freedos.why_freedos_cannot_run()
        if reason is None and ask_tool() is None:
            reason = "QVASK.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        freedos.fdvm()
        with tempfile.TemporaryDirectory(prefix="freedos-foresight-") as temp:
            def ask(state, mode):
                names, prepare, make_disk = FREEDOS_STATES[state]
                host = os.path.join(temp, state.replace(" ", "-") + mode)
                os.makedirs(host)
                lay_out(host, names)
                outcome = freedos.fdvm().run_host_dir(
                    host, ask_tool(), "", make_disk=make_disk, prepare=prepare,
                    before=[f"A:\\Q.EXE {mode} {LIST} > {mode}.OUT"], timeout=40.0)
                path = os.path.join(host, mode + ".OUT")
                self.assertTrue(os.path.exists(path), outcome.describe())
                return answers(hosts.read(path), names)
            with concurrent.futures.ThreadPoolExecutor(freedos.PARALLEL_RUNS) as pool:
                asked = {(state, mode): pool.submit(ask, state, mode)
                         for state in FREEDOS_STATES for mode in "FC"}
                results = {key: future.result() for key, future in asked.items()}
        for state, (names, _, _) in FREEDOS_STATES.items():
            with self.subTest(state):
                self.assert_foresees(results[(state, "F")], results[(state, "C")], names)


if __name__ == "__main__":
    harness.main()
