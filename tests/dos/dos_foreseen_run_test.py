"""The run's own sequence over the check's foreseeing table, on DOS: QVFORE.EXE (a test tool, not
shipped) runs it on one copy of each broken host of the DOS check's tables, and QUORVELN.EXE
runs for real on another, inside DOSBox and on FreeDOS. The exit code, the error-log entry and
every file made, rewritten or removed, with its size, must be the run's, and the foreseen copy
must stay as it was: the table foresees a whole DOS run as the native calls then go.
"""

import concurrent.futures
import os
import re
import shutil
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos
from dos_check_test import CASES, FREEDOS_CASES, host_files, host_name
from dosbox_harness import Step

NODE_3 = {"WCNODEID": "3"}
PROGRAMS = "QV"  # under C:, QUORVELN.EXE and QVFORE.EXE
OUTPUT = "OUT"  # under C:, what QVFORE.EXE wrote
LEFT = re.compile(r"(made|rewritten|removed) (\d+) (.*)$")


def qvfore():
    return os.path.join(os.path.dirname(harness.dos_program() or ""), "QVFORE.EXE")


def foreseen_lines(text):
    """QVFORE.EXE's output as (exit code, entry or None, [(fate, size, name)])."""
    exit_code, entry, left = None, None, []
    for line in text.decode("cp437").split("\r\n"):
        if line.startswith("exit "):
            exit_code = int(line[len("exit "):])
        elif line.startswith("entry "):
            entry = line[len("entry "):]
        elif LEFT.match(line):
            fate, size, name = LEFT.match(line).groups()
            left.append((fate, int(size), name))
    return exit_code, entry, left


def screen_text(screen):
    """The rows of a screen joined again where a line filled its row and went on below."""
    rows = [row.rstrip("\n") for row in screen.splitlines()]
    text = ""
    for row in rows:
        text += row.rstrip() + ("" if len(row) >= 80 else "\r\n")
    return text.encode("cp437")


def expect_foreseen_as_run(test, told, run_code, before, after, host):
    """That QVFORE.EXE's output `told` for the copy in `host` (a directory under C:\\, or "" for
    the root) is what the run did: its exit code `run_code`, its host's files `before` and
    `after` it."""
    exit_code, entry, left = foreseen_lines(told)
    test.assertEqual(exit_code, run_code, told)
    log = after.get("QUORVELN.ERR", b"")
    if entry is None:
        # No entry, though a display file may be the log.
        test.assertNotIn(b"\r\n     * ", b"\r\n" + log, told)
    else:
        test.assertIn(b"\r\n     * " + entry.encode("cp437") + b"\r\n", log, told)
    before = {path.upper(): data for path, data in before.items()}
    after = {path.upper(): data for path, data in after.items()}
    fates = {}
    for fate, size, name in left:
        path = host_name(name, host)
        fates.setdefault(fate, set()).add(path)
        if fate != "removed":
            test.assertEqual(size, len(after.get(path, b"")), (name, told))
    test.assertEqual(fates.get("made", set()), set(after) - set(before), told)
    test.assertEqual(fates.get("removed", set()), set(before) - set(after), told)
    changed = {path for path in set(before) & set(after) if before[path] != after[path]}
    test.assertLessEqual(changed, fates.get("rewritten", set()), told)
    test.assertLessEqual(fates.get("rewritten", set()), set(before), told)


class DosBoxForeseenRunTest(unittest.TestCase):
    def test_the_table_foresees_each_run(self):
        reason = harness.why_dos_program_cannot_run()
        if reason is None and not os.path.exists(qvfore()):
            reason = "QVFORE.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="dos-foreseen-run-") as temp:
            mount = os.path.join(temp, "c")
            for directory in (PROGRAMS, OUTPUT):
                os.makedirs(os.path.join(mount, directory))
            for program in (harness.dos_program(), qvfore()):
                shutil.copy(program, os.path.join(mount, PROGRAMS))
            steps, keys, prepared, before = [], [], {}, {}
            for name, prepare in CASES.items():
                prepare(os.path.join(mount, name + "F"))
                prepare(os.path.join(mount, name + "R"))
                prepared[name] = host_files(os.path.join(mount, name + "F"))
                before[name] = host_files(os.path.join(mount, name + "R"))
                steps += [Step(name + "F", f"C:\\{PROGRAMS}\\QVFORE.EXE > C:\\{OUTPUT}\\{name}.TXT",
                               NODE_3),
                          Step(name + "R", f"C:\\{PROGRAMS}\\QUORVELN.EXE", NODE_3)]
                keys += [(name, "fore"), (name, "run")]
            results = harness.run_in_dosbox(mount, steps)
            codes = {key: result.exit_code for key, result in zip(keys, results)}
            for name in CASES:
                with self.subTest(name):
                    self.assertEqual(codes[(name, "fore")], 0)
                    self.assertEqual(host_files(os.path.join(mount, name + "F")), prepared[name])
                    told = hosts.read(os.path.join(mount, OUTPUT, name + ".TXT"))
                    expect_foreseen_as_run(self, told, codes[(name, "run")], before[name],
                                           host_files(os.path.join(mount, name + "R")),
                                           name + "F")


class FreeDosForeseenRunTest(unittest.TestCase):
    """What DOSBox cannot show: read-only attributes, a kernel's own errors, full disks and
    roots. QVFORE.EXE's lines are read off the screen, so that no file of theirs takes room."""

    def test_the_table_foresees_each_run_on_a_dos_kernel(self):
        reason = freedos.why_freedos_cannot_run()
        if reason is None and not os.path.exists(qvfore()):
            reason = "QVFORE.EXE is not built beside QUORVELN.EXE"
        if reason:
            self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="dos-foreseen-run-freedos-") as work:
            runs, prepared = {}, {}
            for name, (lay_out, prepare, make_disk) in FREEDOS_CASES.items():
                for role in ("fore", "run"):
                    host = os.path.join(work, name + role)
                    lay_out(host)
                    exe = qvfore() if role == "fore" else harness.dos_program()
                    runs[(name, role)] = {"host": host, "exe": exe, "prepare": prepare,
                                          "make_disk": make_disk, "hold": role == "fore"}
                prepared[name] = host_files(runs[(name, "fore")]["host"])
            outcomes = run_all(runs)
            for name in FREEDOS_CASES:
                with self.subTest(name):
                    self.assertEqual(freedos.exit_code(outcomes[(name, "fore")]), 0)
                    # The foreseen copy holds what its disk was given, and what the disk's own
                    # preparation added (filler files), which the run's copy had too.
                    before = host_files(runs[(name, "fore")]["host"])
                    self.assertEqual({path: before.get(path) for path in prepared[name]},
                                     prepared[name])
                    told = screen_text(outcomes[(name, "fore")].screen)
                    expect_foreseen_as_run(self, told, freedos.exit_code(outcomes[(name, "run")]),
                                           before, host_files(runs[(name, "run")]["host"]), "")


def run_all(runs):
    """Runs {key: dict of fdvm.run_host_dir's arguments and the program} at once; returns
    {key: Outcome}. A boot that never reached the program is tried once more. QVFORE.EXE takes
    up to 20 seconds a host on FreeDOS, where a run takes 2 or 3."""

    def start(args):
        for _ in range(2):
            outcome = freedos.fdvm().run_host_dir(
                args["host"], args["exe"], "3", make_disk=args["make_disk"],
                prepare=args["prepare"], timeout=120.0, hold=args["hold"])
            if outcome.status == "exit" or outcome.started:
                break
        return outcome
    with concurrent.futures.ThreadPoolExecutor(freedos.PARALLEL_RUNS) as pool:
        futures = {key: pool.submit(start, args) for key, args in runs.items()}
        return {key: future.result() for key, future in futures.items()}


if __name__ == "__main__":
    harness.main()
