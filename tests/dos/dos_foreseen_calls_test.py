"""The check's foreseeing table held against DOS's own calls, in DOSBox and on a DOS kernel
(FreeDOS in qemu): for each disk state, QVSCRIPT.EXE makes a script of calls through the native
table on one copy and through the foreseeing table on another; every call must answer alike, and
the foreseen copy must be left as it was. The states are those DOS can hold: missing files and
directories, a directory in the way, a file rewritten, appended, cut, renamed and removed, a
rename onto a name that exists, names spelt two ways, devices, names DOS refuses or cuts to 8.3;
and on FreeDOS what DOSBox cannot show: a read-only file, a root directory with no free entry and
a disk with no free cluster.
"""

import concurrent.futures
import os
import shutil
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos
from dos_freedos_resume_test import FILLER, fill_clusters, fill_root
from dosbox_harness import Step

READ_WRITE = "2"
WRITE = "1"
SCRIPT = "S.TXT"
OUT = "OUT"


def state(what, files, steps, directories=()):
    """A disk state: its files {name: bytes}, its directories, and the script's steps, each a
    tuple (call, name, other, mode)."""
    return {"what": what, "files": files, "directories": directories, "steps": steps}


OLD = {"FILE.TXT": b"old content"}

STATES = [
    state("missing files and directories", {}, [
        ("open", "NEW.TXT"), ("create", "Q:\\X"), ("create", "MISS\\NEW.TXT"), ("open", "MISS\\NEW.TXT"),
        ("remove", "NEW.TXT"), ("remove", "MISS\\NEW.TXT"), ("rename", "NEW.TXT", "OUT.TXT"),
        ("describe", "NEW.TXT"), ("describe", "MISS\\NEW.TXT"),
        ("create", "NEW.TXT"), ("write", "", "made"), ("close",),
        ("open", "NEW.TXT"), ("read",), ("close",), ("describe", "NEW.TXT"),
        ("remove", "NEW.TXT"), ("open", "NEW.TXT"), ("describe", "NEW.TXT")]),
    state("a directory in the way", {"DIR\\IN.TXT": b"in"}, [
        ("create", "DIR"), ("open", "DIR"), ("open", "DIR", "", READ_WRITE), ("remove", "DIR"),
        ("create", "DIR\\"), ("create", "IN.TXT\\X"), ("describe", "DIR"),
        ("create", "DIR\\NEW.TXT"), ("write", "", "new"), ("close",),
        ("open", "DIR\\NEW.TXT"), ("read",), ("close",),
        ("rename", "DIR\\IN.TXT", "DIR"), ("rename", "DIR", "DIR2")]),
    state("a file rewritten", OLD, [
        ("create", "FILE.TXT"), ("describe", "FILE.TXT"), ("write", "", "new"), ("close",),
        ("open", "FILE.TXT"), ("read",), ("close",), ("describe", "FILE.TXT")]),
    state("a file appended to and cut", OLD, [
        ("open", "FILE.TXT", "", READ_WRITE), ("read",), ("write", "", " and more"), ("read",),
        ("close",), ("describe", "FILE.TXT"),
        ("open", "FILE.TXT", "", WRITE), ("read",), ("truncate",), ("close",),
        ("open", "FILE.TXT"), ("read",), ("write", "", "refused"), ("close",),
        ("describe", "FILE.TXT")]),
    state("a file renamed and removed", OLD, [
        ("rename", "FILE.TXT", "NEW.TXT"), ("open", "FILE.TXT"), ("open", "NEW.TXT"), ("read",),
        ("close",), ("rename", "FILE.TXT", "OTHER.TXT"), ("remove", "NEW.TXT"),
        ("describe", "NEW.TXT"), ("rename", "NEW.TXT", "FILE.TXT"), ("remove", "NEW.TXT")]),
    state("a rename onto a name that exists, and between directories",
          {"A.TXT": b"a", "B.TXT": b"b", "SUB\\C.TXT": b"c"}, [
        ("rename", "A.TXT", "B.TXT"), ("rename", "A.TXT", "a.txt"), ("rename", "A.TXT", "A.TXT"),
        ("rename", "A.TXT", "SUB\\C.TXT"), ("rename", "A.TXT", "NOWHERE\\A.TXT"),
        ("rename", "A.TXT", "Q:\\A.TXT"), ("remove", "B.TXT"), ("rename", "A.TXT", "B.TXT"),
        ("open", "B.TXT"), ("read",), ("close",), ("rename", "SUB\\C.TXT", "C.TXT"),
        ("open", "C.TXT"), ("read",), ("close",), ("describe", "SUB\\C.TXT"),
        ("describe", "A.TXT")]),
    state("names spelt two ways", {"FILE.TXT": b"old content", "SUB\\IN.TXT": b"in"}, [
        ("create", "file.txt"), ("write", "", "new"), ("close",),
        ("open", ".\\FILE.TXT"), ("read",), ("close",),
        ("open", "SUB\\..\\FILE.TXT"), ("read",), ("close",),
        ("open", "C:FILE.TXT"), ("read",), ("close",), ("describe", "SUB/../FILE.TXT"),
        ("create", "SUB/NEW.TXT"), ("write", "", "sub"), ("close",),
        ("open", "sub\\new.txt"), ("read",), ("close",),
        ("rename", "SUB\\IN.TXT", "sub\\out.txt"), ("open", "SUB/OUT.TXT"), ("read",),
        ("close",), ("remove", ".\\sub\\out.txt"), ("describe", "SUB\\OUT.TXT"),
        ("remove", "C:.\\FILE.TXT"), ("open", "file.txt")]),
    state("devices", {}, [
        ("open", "NUL"), ("open", "NUL", "", READ_WRITE), ("create", "NUL"), ("create", "CON"),
        ("create", "NUL.TXT"), ("open", "SUB\\NUL"), ("remove", "NUL"), ("remove", "CON"),
        ("rename", "NUL", "X.TXT"), ("describe", "NUL"), ("describe", "CON")]),
    state("names DOS refuses or cuts to 8.3", OLD, [
        ("create", "TOOLONGNAME.TXT"), ("write", "", "long"), ("close",),
        ("open", "TOOLONGN.TXT"), ("read",), ("close",), ("describe", "TOOLONGN.TXT"),
        ("create", "A.TXTX"), ("close",), ("open", "A.TXT"), ("close",),
        ("create", "*.TXT"), ("create", "A?.TXT"), ("create", "A+B.TXT"), ("create", "A.B.C"),
        ("create", "A|B"), ("create", " LEAD"), ("create", "X."), ("close",), ("open", "X"),
        ("close",), ("rename", "FILE.TXT", "LONGERNAME.TXT"), ("open", "LONGERNA.TXT"),
        ("read",), ("close",), ("rename", "LONGERNA.TXT", "*.TXT"), ("remove", "*.TXT"),
        ("open", ""), ("create", "")]),
    state("a lock taken on a file of the disk and on one made", OLD, [
        ("open", "FILE.TXT"), ("lock",), ("close",), ("create", "L.LCK"), ("lock",),
        ("close",), ("open", "L.LCK", "", READ_WRITE), ("lock",), ("close",)]),
]

# On FreeDOS alone: the states, and what each needs of its disk (see FREEDOS_DISKS).
READ_ONLY = state("a read-only file", {"RO.TXT": b"keep", "SUB\\RO2.TXT": b"two"}, [
    ("create", "RO.TXT"), ("open", "RO.TXT", "", READ_WRITE), ("open", "RO.TXT", "", WRITE),
    ("remove", "RO.TXT"), ("rename", "RO.TXT", "MOVED.TXT"), ("open", "MOVED.TXT"),
    ("read",), ("close",), ("describe", "MOVED.TXT"), ("remove", "MOVED.TXT"),
    ("rename", "SUB\\RO2.TXT", "RO2.TXT"), ("create", "RO2.TXT"),
    ("open", "RO2.TXT", "", READ_WRITE), ("open", "RO2.TXT", "", WRITE), ("open", "RO.TXT"),
    ("read",), ("close",)])
READ_ONLY_NAMES = ("RO.TXT", "SUB\\RO2.TXT")
# The root keeps a single free entry; a subdirectory takes names by clusters.
FULL_ROOT = state("a root with one free entry", {"FILE.TXT": b"old", "SUB\\IN.TXT": b"in"}, [
    ("create", "ONE.TXT"), ("write", "", "one"), ("close",), ("create", "TWO.TXT"),
    ("create", "FILE.TXT"), ("close",), ("create", "SUB\\NEW.TXT"), ("close",),
    ("rename", "SUB\\IN.TXT", "IN.TXT"), ("rename", "FILE.TXT", "MOVED.TXT"),
    ("open", "MOVED.TXT"), ("read",), ("close",), ("remove", "ONE.TXT"),
    ("create", "THREE.TXT"), ("close",), ("describe", "THREE.TXT")])
# One free cluster of 2048 bytes: a write of more is short. The script gives its clusters back
# at its end, for the output.
CLUSTER = 2048
FULL_DISK = state("a disk with one free cluster", {"FILE.TXT": b"old"}, [
    ("create", "A.TXT"), ("write", "", "a" * CLUSTER), ("write", "", "more"), ("close",),
    ("describe", "A.TXT"), ("create", "B.TXT"), ("write", "", "b"), ("close",),
    ("remove", "A.TXT"), ("create", "B.TXT"), ("write", "", "b" * 64), ("close",),
    ("describe", "B.TXT"), ("open", "FILE.TXT", "", READ_WRITE), ("read",),
    ("write", "", "x" * 60), ("close",), ("describe", "FILE.TXT"), ("remove", "B.TXT")])


def script_text(steps):
    return hosts.crlf_lines("\t".join(step) for step in steps)


def lay_out(directory, st):
    os.makedirs(directory, exist_ok=True)
    for name in st["directories"]:
        os.makedirs(os.path.join(directory, name), exist_ok=True)
    for name, content in st["files"].items():
        path = os.path.join(directory, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        hosts.write(path, content)
    hosts.write(os.path.join(directory, SCRIPT), script_text(st["steps"]))


def tree(directory):
    """{relative path in capitals: bytes, or None for a directory} of everything below but the
    outputs and what fills a disk."""
    found = {}
    for folder, folders, names in os.walk(directory):
        for name in folders:
            found[os.path.relpath(os.path.join(folder, name), directory).upper()] = None
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, directory).upper()] = hosts.read(path)
    return {name: content for name, content in found.items()
            if name.split(os.sep)[0] != OUT and not name.startswith(("SHORT", "A LONG", FILLER))}


def answers(text):
    """The answers of QVSCRIPT's output, one a step."""
    lines = text.decode("cp437").split("\r\n")
    assert lines[-1] == "", "the output ends with CR LF"
    return lines[:-1]


def script_tool():
    program = harness.dos_program()
    path = os.path.join(os.path.dirname(program), "QVSCRIPT.EXE") if program else None
    return path if path and os.path.exists(path) else None


class ForeseenCallsTest:
    def assert_foreseen_as_native(self, st, native, foreseen, before, after):
        """The foreseen answers are the native ones, step by step, and the disk unchanged."""
        with self.subTest(st["what"]):
            steps = ["\t".join(step) for step in st["steps"]]
            native, foreseen = answers(native), answers(foreseen)
            self.assertEqual((len(native), len(foreseen)), (len(steps), len(steps)))
            differing = [f"{step!r}: native {n}, foreseen {f}"
                         for step, n, f in zip(steps, native, foreseen) if n != f]
            self.assertEqual(differing, [])
            self.assertEqual(after, before, "the foreseeing table changed the disk")


def copy_name(index, mode):
    return f"{mode}{index:02d}"


class DosBoxForeseenCallsTest(ForeseenCallsTest, unittest.TestCase):
    def test_the_table_answers_as_dos_does(self):
        reason = harness.why_dos_program_cannot_run()
        if reason is None and script_tool() is None:
            reason = "QVSCRIPT.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="dos-foreseen-calls-") as temp:
            mount = os.path.join(temp, "c")
            os.makedirs(os.path.join(mount, OUT))
            shutil.copy(script_tool(), mount)
            steps = []
            for index, st in enumerate(STATES):
                for mode in "NF":
                    copy = copy_name(index, mode)
                    lay_out(os.path.join(mount, copy), st)
                    steps.append(Step(copy, f"C:\\QVSCRIPT.EXE {mode} {SCRIPT} > "
                                            f"C:\\{OUT}\\{copy}.OUT"))
            before = {index: tree(os.path.join(mount, copy_name(index, "F")))
                      for index in range(len(STATES))}
            harness.run_in_dosbox(mount, steps)
            for index, st in enumerate(STATES):
                out = {mode: hosts.read(os.path.join(mount, OUT, copy_name(index, mode) + ".OUT"))
                       for mode in "NF"}
                self.assert_foreseen_as_native(st, out["N"], out["F"], before[index],
                                               tree(os.path.join(mount, copy_name(index, "F"))))


def read_only(copies):
    return lambda disk: disk.attrib("+r", *[f"{copy}/{name.replace(chr(92), '/')}"
                                            for copy in copies for name in READ_ONLY_NAMES])


class FreeDosForeseenCallsTest(ForeseenCallsTest, unittest.TestCase):
    def test_the_table_answers_as_dos_does(self):
        reason = freedos.why_freedos_cannot_run()
        if reason is None and script_tool() is None:
            reason = "QVSCRIPT.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        freedos.fdvm()
        with tempfile.TemporaryDirectory(prefix="freedos-foreseen-calls-") as temp:
            def run(host, states, mode, prepare=None, make_disk=None, in_root=False):
                """The states laid out in `host` (in its root where `in_root`) and run in mode;
                gives {index: (output, tree before, tree after)}."""
                os.makedirs(os.path.join(host, OUT))
                copies = {index: "" if in_root else copy_name(index, mode)
                          for index in range(len(states))}
                for index, st in enumerate(states):
                    lay_out(os.path.join(host, copies[index]), st)
                before = {index: tree(os.path.join(host, copy))
                          for index, copy in copies.items()}
                lines = []
                for index, copy in copies.items():
                    lines += [f"CD \\{copy}", f"A:\\Q.EXE {mode} {SCRIPT} > "
                              f"C:\\{OUT}\\{copy_name(index, mode)}.OUT", "CD \\"]
                outcome = freedos.fdvm().run_host_dir(host, script_tool(), "",
                                                      make_disk=make_disk, prepare=prepare,
                                                      before=lines, timeout=60.0)
                found = {}
                for index, copy in copies.items():
                    path = os.path.join(host, OUT, copy_name(index, mode) + ".OUT")
                    self.assertTrue(os.path.exists(path), outcome.describe())
                    found[index] = (hosts.read(path), before[index],
                                     tree(os.path.join(host, copy)))
                return found

            small = freedos.hard_disk(16, 16, 4, 512)
            runs = {
                "plain": (STATES + [READ_ONLY], lambda mode: {
                    "prepare": read_only([copy_name(len(STATES), mode)])}),
                "full root": ([FULL_ROOT], lambda mode: {
                    "prepare": fill_root(1), "make_disk": small, "in_root": True}),
                "full disk": ([FULL_DISK], lambda mode: {
                    "prepare": fill_clusters(1, False), "make_disk": small, "in_root": True}),
            }
            with concurrent.futures.ThreadPoolExecutor(freedos.PARALLEL_RUNS) as pool:
                futures = {(name, mode): pool.submit(
                               run, os.path.join(temp, name.replace(" ", "-") + mode),
                               run_states, mode, **args(mode))
                           for name, (run_states, args) in runs.items() for mode in "NF"}
                results = {key: future.result() for key, future in futures.items()}
        for name, (run_states, _) in runs.items():
            for index, st in enumerate(run_states):
                native = results[name, "N"][index][0]
                foreseen, before, after = results[name, "F"][index]
                self.assert_foreseen_as_native(st, native, foreseen, before, after)


if __name__ == "__main__":
    harness.main()
