"""The DOS check's foresight of the run's create (ForeseeCreate) held against the create itself,
in DOSBox and on a DOS kernel (FreeDOS in qemu): QVASK.EXE F tells the foresight's answer for
each name of a list on one copy of a disk state, QVASK.EXE C does the run's create of each name
on another copy, and the two must agree name by name. The names are those a sysop may write as
a display file: directories, a name ending in "\\", missing directories and drives, devices,
wildcards, characters and dots a DOS refuses, a read-only file (kept by FreeDOS alone); and on
FreeDOS, a root directory with no free entry, where the state is the root of the disk.

No two names of a list are one file, so a create of one leaves the others' answers as they were.

The same is done for the check's identity of a file: QVASK.EXE S tells whether the check takes
the two names of a pair for one file, and QVASK.EXE W finds out, writing into a file made by the
first and reading the second; the pairs are display file 1 and display file 2 as a sysop may
spell them.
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
# Two names each, the first one a create makes: one file, or two.
PAIRS = [
    ("TOTALS.BBS", "totals.bbs"), ("DIR\\T.BBS", "DIR/T.BBS"), ("DIR\\T.BBS", ".\\DIR\\T.BBS"),
    ("DIR\\T.BBS", "DIR\\T.BBS "), ("DIR\\T.BBS", "DIR\\..\\DIR\\T.BBS"),
    ("DIR\\T.BBS", "dir\\t.bbs"), ("LONGDIRS\\T.BBS", "LONGDIRSXY\\T.BBS"),
    ("LONGNAME1.BBS", "LONGNAME.BBS"), ("B.BBSX", "B.BBS"), ("E.", "E"), ("C:F.BBS", "F.BBS"),
    (" G.BBS", "G.BBS"), ("H.BBS", "DIR\\H.BBS"), ("P.BBS", "Q.BBS"), ("K.BBS", "K"),
]
PAIR_LIST = "PAIRS.TXT"


def ask_tool():
    program = harness.dos_program()
    path = os.path.join(os.path.dirname(program), "QVASK.EXE") if program else None
    return path if path and os.path.exists(path) else None


def lay_out(directory, names):
    """The disk state the names meet: directories, files, one to be marked read-only."""
    for name in ("DIR", "LONGDIRS"):
        os.makedirs(os.path.join(directory, name))
    for name in ("FILE.TXT", "FILE2.TXT", "RO.TXT"):
        hosts.write(os.path.join(directory, name), b"old\r\n")
    hosts.write(os.path.join(directory, LIST), hosts.crlf_lines(names))
    hosts.write(os.path.join(directory, PAIR_LIST),
                hosts.crlf_lines(first + "\t" + second for first, second in PAIRS))


def pair_answers(text):
    """{(first, second): "1" for one file, "0" for two, "-" where the first cannot be made}."""
    lines = text.decode("cp437").split("\r\n")
    assert lines[-1] == "", "the output ends with CR LF"
    found = {}
    for line in lines[:-1]:
        pair, _, answer = line.rpartition("|")
        found[tuple(pair.split("\t"))] = answer
    return found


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

    def assert_same_files_told(self, told, found):
        self.assertEqual(set(told), set(PAIRS))
        self.assertEqual(set(found), set(PAIRS))
        for pair in PAIRS:
            with self.subTest(pair):
                if found[pair] != "-":
                    self.assertEqual(told[pair], found[pair])
        # The pairs a DOS creates are most of them.
        self.assertGreater(sum(answer != "-" for answer in found.values()), len(PAIRS) // 2)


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
            # The create and the writes on one copy, the questions on the other.
            harness.run_in_dosbox(mount, [
                Step("STATE" + state, f"C:\\QVASK.EXE {mode} {listed} > C:\\{mode}.OUT", {})
                for state, mode, listed in (("F", "F", LIST), ("F", "S", PAIR_LIST),
                                            ("C", "C", LIST), ("C", "W", PAIR_LIST))])
            output = {mode: hosts.read(os.path.join(mount, mode + ".OUT")) for mode in "FCSW"}
        self.assert_foresees(answers(output["F"], NAMES), answers(output["C"], NAMES), NAMES)
        self.assert_same_files_told(pair_answers(output["S"]), pair_answers(output["W"]))


def read_only_file(disk):
    disk.attrib("+r", "RO.TXT")


def full_root(disk):
    """RO.TXT read-only, and the root full but for the entry of QVASK's output."""
    read_only_file(disk)
    fill_root(1)(disk)


# On FreeDOS: the state's name -> (its names, whether the pairs are asked too, prepare its disk,
# make the disk or None). A full root has room for one output only.
FREEDOS_STATES = {
    "plain": (NAMES, True, read_only_file, None),
    "full root": (FULL_ROOT_NAMES, False, full_root, freedos.hard_disk(16, 16, 4, 512)),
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
            def ask(state, modes):
                """QVASK's outputs {mode: text} on one copy of the state: the names' mode, then
                the pairs' where the state asks them."""
                names, paired, prepare, make_disk = FREEDOS_STATES[state]
                host = os.path.join(temp, state.replace(" ", "-") + modes[0])
                os.makedirs(host)
                lay_out(host, names)
                asked = [(modes[0], LIST)] + ([(modes[1], PAIR_LIST)] if paired else [])
                outcome = freedos.fdvm().run_host_dir(
                    host, ask_tool(), "", make_disk=make_disk, prepare=prepare,
                    before=[f"A:\\Q.EXE {mode} {listed} > {mode}.OUT" for mode, listed in asked],
                    timeout=40.0)
                output = {}
                for mode, _ in asked:
                    path = os.path.join(host, mode + ".OUT")
                    self.assertTrue(os.path.exists(path), outcome.describe())
                    output[mode] = hosts.read(path)
                return output
            with concurrent.futures.ThreadPoolExecutor(freedos.PARALLEL_RUNS) as pool:
                asked = {(state, modes): pool.submit(ask, state, modes)
                         for state in FREEDOS_STATES for modes in ("FS", "CW")}
                results = {}
                for (state, _), future in asked.items():
                    results.setdefault(state, {}).update(future.result())
        for state, (names, paired, _, _) in FREEDOS_STATES.items():
            with self.subTest(state):
                output = results[state]
                self.assert_foresees(answers(output["F"], names), answers(output["C"], names),
                                     names)
                if paired:
                    self.assert_same_files_told(pair_answers(output["S"]),
                                                pair_answers(output["W"]))


if __name__ == "__main__":
    harness.main()
