"""Nodes in separate DOSBox instances on one host directory, the way many hosts run them.
DOSBox has no SHARE, so the runs lock each other out through the lock's directory.

Four instances each run QUORVELN.EXE 40 times as node 3 after a new user's call: the month's
count ends at exactly 160, display file 1 is the page a lone run writes and no error is logged.
Then one of four instances, slowed down so that its runs hold the lock long enough to be caught
at it, is killed while its lock's directory stands. The other three make half their runs, wait
(WAITFOR.COM) until the kill, and finish the rest: every run ends within the wait for a lock
left behind, one of them waited for it, and the count is at least the runs that ended.

Each run is started by TIMEIT.COM, which writes the BIOS ticks before and after it and its exit
code, so the test reads how long every run took inside DOS.

Nodes on different systems share the host directory too: DOSBox instances with Linux processes,
with the Windows build under wine, and Linux with wine, all at once, keep every count, since
every run takes the lock's directory after its own system's region lock.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
from dosbox_harness import TOP

GOLDEN_DIR = os.path.join(TOP, "tests", "testdata")
RUNS = 40
INSTANCES = 4
LOCK_DIRECTORY = "QUORVELN.LCD"
GATE = "GO"
TICKS_A_SECOND = 1193182 / 65536


def stale_lock_seconds():
    """The age after which a lock left behind is taken over, as the program has it."""
    source = hosts.read(os.path.join(TOP, "src", "dosfile", "lock_file.h"))
    return int(re.search(rb"kStaleLockSeconds = (\d+);", source).group(1))


STALE_LOCK_SECONDS = stale_lock_seconds()
# What a run may take on top of waiting for a lock left behind.
RUN_MARGIN_SECONDS = 15
# Bounds on the whole of a launch, far beyond what it takes, so a hang fails instead of stalling.
LAUNCH_TIMEOUT = 180
# The slowed instance's cycles: a run there takes seconds, most of them under the lock.
SLOW_CYCLES = 300
# How long the lock's directory must stand before the test takes it for the slow instance's:
# the fast instances hold it for a few milliseconds at a time.
CAUGHT_HOLDING_SECONDS = 0.5


def lay_out_host(directory):
    """The worked example without a tally: the month's count starts at 0."""
    hosts.lay_out_worked_example(directory)
    os.remove(os.path.join(directory, "QUORVELN.DAT"))
    tools = harness.dos_tools_directory()
    for tool in ("TIMEIT.COM", "SCRNCOPY.COM", "WAITFOR.COM"):
        shutil.copy(os.path.join(tools, tool), os.path.join(directory, tool))
    shutil.copy(harness.dos_program(), os.path.join(directory, "QUORVELN.EXE"))


def write_batch(directory, instance, gate_after=None, runs=RUNS):
    """RUNn.BAT runs the program `runs` times as node 3; times and codes go into RESn. With
    `gate_after`, it waits after that many runs until the test makes the file GO."""
    results = f"RES{instance}"
    os.makedirs(os.path.join(directory, results))
    lines = ["@echo off", "set WCNODEID=3"]
    for run in range(runs):
        if run == gate_after:
            lines.append(f"C:\\WAITFOR.COM C:\\{GATE}")
        lines.append(f"C:\\TIMEIT.COM C:\\{results}\\R{run:02d}.TXT C:\\QUORVELN.EXE")
        # The screen of a run that failed, for the test's message.
        lines.append(f"if errorlevel 1 C:\\SCRNCOPY.COM B800 C:\\{results}\\S{run:02d}.SCR")
    with open(os.path.join(directory, f"RUN{instance}.BAT"), "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in lines))


def start_instance(directory, instance, home, cycles):
    config = os.path.join(home, f"dosbox{instance}.conf")
    with open(config, "w") as out:
        out.write(harness.CONFIG_TEMPLATE.format(machine="svga_s3", cycles=cycles,
                                                 mount=os.path.abspath(directory),
                                                 autoexec=f"call RUN{instance}.BAT"))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home)
    return subprocess.Popen(["dosbox", "-conf", config], cwd=home, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def run_result(path):
    """(seconds, exit code) of one run, from the line TIMEIT.COM wrote, or None."""
    if not os.path.exists(path):
        return None
    words = hosts.read(path).split()
    if len(words) != 5:
        return None
    before, before_count, after, after_count, result = (int(word, 16) for word in words)
    span = (after - before) + (before_count - after_count) / 65536
    return span / TICKS_A_SECOND, result & 0xFF


def results_of(directory, instance, runs=RUNS):
    found = []
    for run in range(runs):
        result = run_result(os.path.join(directory, f"RES{instance}", f"R{run:02d}.TXT"))
        if result is None:
            break
        found.append(result)
    return found


def stop_all(processes):
    for process in processes:
        if process.poll() is None:
            process.kill()
        process.wait()


def wait_for_all(processes, deadline):
    """Waits for every instance to end; kills them all and returns False past the deadline."""
    for process in processes:
        left = deadline - time.monotonic()
        try:
            process.wait(timeout=max(left, 0))
        except subprocess.TimeoutExpired:
            stop_all(processes)
            return False
    return True


def tally(directory):
    data = hosts.read(os.path.join(directory, "QUORVELN.DAT"))
    return int.from_bytes(data[:2], "little")


# Runs of each node in the test of nodes on different systems: few, so the four mixes stay quick.
MIXED_RUNS = 15
WINE = "/usr/lib/wine/wine64"


def windows_program():
    """The Windows build, to run under wine, or None."""
    return harness.find_program("QUORVELN_WINDOWS_EXE", "build/windows/quorveln.exe")


def wine_environment():
    return dict(os.environ, WINEPREFIX=os.path.join(TOP, "build", "windows-wine"),
                WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


# A pause between a host node's runs, so that its runs spread over those of the DOSBox instances,
# which take far longer each.
HOST_NODE_PAUSE = 0.1


def host_node(command, directory, env, runs, codes):
    """Runs `command` `runs` times as node 3 in `directory`, one after the other; appends each
    exit code (and what it said, on a failure) to `codes`."""
    env = dict(env, WCNODEID="3")
    for _ in range(runs):
        time.sleep(HOST_NODE_PAUSE)
        for attempt in range(3):
            run = subprocess.run(command, cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=LAUNCH_TIMEOUT)
            # Wine at times fails to start a process at all, or loses its server; only such a
            # run is tried again.
            if not (run.returncode == 1 and (b"shared user data" in run.stderr
                                             or b"wine client error" in run.stderr)):
                break
        codes.append((run.returncode, (run.stdout[-200:] + run.stderr).decode(errors="replace")))


class DosNodesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        if reason is None and not os.path.exists(
                os.path.join(harness.dos_tools_directory(), "WAITFOR.COM")):
            reason = "TIMEIT.COM and WAITFOR.COM are not built"
        if reason:
            raise unittest.SkipTest(reason)

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory(prefix="dos-nodes-")
        self.addCleanup(self.temp.cleanup)
        self.host = os.path.join(self.temp.name, "host")
        lay_out_host(self.host)
        self.processes = []
        self.addCleanup(stop_all, self.processes)

    def start(self, instance, cycles=harness.CYCLES, gate_after=None, runs=RUNS):
        write_batch(self.host, instance, gate_after, runs)
        home = os.path.join(self.temp.name, f"home{instance}")
        os.makedirs(home)
        self.processes.append(start_instance(self.host, instance, home, cycles))

    def progress(self):
        return ", ".join(f"instance {instance}: {len(results_of(self.host, instance))} runs"
                         for instance in range(1, INSTANCES + 1))

    def check_runs(self, instance, expected_runs):
        results = results_of(self.host, instance)
        self.assertEqual(len(results), expected_runs, f"instance {instance}: {self.progress()}")
        for run, (seconds, code) in enumerate(results):
            self.assertEqual(code, 0, f"instance {instance}, run {run + 1}: exit code {code}, "
                             f"screen: {self.screen_text(instance, run)}")
            self.assertLess(seconds, STALE_LOCK_SECONDS + RUN_MARGIN_SECONDS,
                            f"instance {instance}, run {run + 1} took {seconds:.1f} s")
        return results

    def screen_text(self, instance, run):
        path = os.path.join(self.host, f"RES{instance}", f"S{run:02d}.SCR")
        if not os.path.exists(path):
            return "not copied"
        screen = hosts.read(path)[0::2].decode("cp437")
        rows = [screen[at:at + harness.SCREEN_COLUMNS].rstrip()
                for at in range(0, len(screen), harness.SCREEN_COLUMNS)]
        return " | ".join(row for row in rows if row)

    def test_four_instances_keep_every_count(self):
        for instance in range(1, INSTANCES + 1):
            self.start(instance)
        ended = wait_for_all(self.processes, time.monotonic() + LAUNCH_TIMEOUT)
        self.assertTrue(ended, f"the instances ran past {LAUNCH_TIMEOUT} s: {self.progress()}")
        for instance in range(1, INSTANCES + 1):
            self.check_runs(instance, RUNS)
        self.assertEqual(tally(self.host), INSTANCES * RUNS)
        self.assertEqual(hosts.read(os.path.join(self.host, "TOTALS.BBS")),
                         hosts.read(os.path.join(GOLDEN_DIR, "totals_the_board.bbs")))
        self.assertFalse(os.path.exists(os.path.join(self.host, "QUORVELN.ERR")))
        self.assertFalse(os.path.exists(os.path.join(self.host, LOCK_DIRECTORY)))

    def test_an_instance_killed_holding_the_lock_stops_no_other(self):
        # The other three make half their runs, then wait for the kill before the rest.
        slow = INSTANCES
        half = RUNS // 2
        for instance in range(1, INSTANCES):
            self.start(instance, gate_after=half)
        self.start(slow, cycles=SLOW_CYCLES)
        deadline = time.monotonic() + LAUNCH_TIMEOUT
        while time.monotonic() < deadline and any(
                len(results_of(self.host, instance)) < half for instance in range(1, INSTANCES)):
            time.sleep(0.1)
        killed = self.kill_while_holding(slow, deadline)
        hosts.write(os.path.join(self.host, GATE), b"")
        self.assertTrue(killed, "the slow instance was never caught holding the lock: "
                        + self.progress())
        finished_by_slow = len(results_of(self.host, slow))
        ended = wait_for_all(self.processes[:-1], deadline + STALE_LOCK_SECONDS)
        self.assertTrue(ended, f"the other instances did not finish: {self.progress()}")
        longest = 0
        for instance in range(1, INSTANCES):
            results = self.check_runs(instance, RUNS)
            longest = max(longest, max(seconds for seconds, _ in results))
        # Some run waited for the lock left behind and took it over.
        self.assertGreater(longest, STALE_LOCK_SECONDS - 5)
        ended_runs = (INSTANCES - 1) * RUNS + finished_by_slow
        count = tally(self.host)
        self.assertGreaterEqual(count, ended_runs)
        self.assertLessEqual(count, ended_runs + 1)
        self.assertFalse(os.path.exists(os.path.join(self.host, "QUORVELN.ERR")))
        self.assertFalse(os.path.exists(os.path.join(self.host, LOCK_DIRECTORY)))

    def test_nodes_on_different_systems_keep_every_count(self):
        linux = harness.linux_program()
        windows = windows_program()
        commands = {}
        if linux is not None:
            commands["linux"] = ([linux], os.environ)
        if windows is not None and os.path.exists(WINE):
            commands["wine"] = ([WINE, windows], wine_environment())
        mixes = [("dosbox", "linux"), ("dosbox", "wine"), ("linux", "wine"),
                 ("dosbox", "linux", "wine")]
        ran = 0
        for mix in mixes:
            missing = [system for system in mix if system != "dosbox" and system not in commands]
            if missing:
                continue
            ran += 1
            with self.subTest(" with ".join(mix)):
                self.run_mix(mix, commands)
        if ran < len(mixes):
            harness.skip_unless_ci(self, "some mixes need the Linux build (build the dev preset) "
                                   "and the Windows build with wine (.ci/windows)")

    def run_mix(self, mix, commands):
        """Two nodes of each system in `mix` run MIXED_RUNS times each, all at once."""
        host = os.path.join(self.temp.name, "-".join(mix))
        lay_out_host(host)
        self.host = host
        instances = []
        if "dosbox" in mix:
            for instance in (1, 2):
                write_batch(host, instance, runs=MIXED_RUNS)
                home = os.path.join(self.temp.name, f"home-{'-'.join(mix)}-{instance}")
                os.makedirs(home)
                self.processes.append(start_instance(host, instance, home, harness.CYCLES))
                instances.append(instance)
            # The other nodes start once DOSBox runs, which takes it a moment.
            deadline = time.monotonic() + LAUNCH_TIMEOUT
            while time.monotonic() < deadline and not results_of(host, 1, MIXED_RUNS):
                time.sleep(0.05)
        results = []
        threads = []
        for system in mix:
            if system == "dosbox":
                continue
            command, env = commands[system]
            for _ in (1, 2):
                codes = []
                results.append((system, codes))
                threads.append(threading.Thread(target=host_node,
                                                args=(command, host, env, MIXED_RUNS, codes)))
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        dosbox = self.processes[-len(instances):] if instances else []
        ended = wait_for_all(dosbox, time.monotonic() + LAUNCH_TIMEOUT)
        self.assertTrue(ended, f"the DOSBox instances ran past {LAUNCH_TIMEOUT} s")
        for instance in instances:
            found = results_of(host, instance, MIXED_RUNS)
            self.assertEqual(len(found), MIXED_RUNS, f"DOSBox instance {instance}")
            for run, (_, code) in enumerate(found):
                self.assertEqual(code, 0, f"DOSBox instance {instance}, run {run + 1}: "
                                 f"{self.screen_text(instance, run)}")
        for system, codes in results:
            for run, (code, said) in enumerate(codes):
                self.assertEqual(code, 0, f"{system}, run {run + 1}: {said}")
        nodes = len(instances) + len(results)
        self.assertEqual(tally(host), nodes * MIXED_RUNS)
        self.assertEqual(hosts.read(os.path.join(host, "TOTALS.BBS")),
                         hosts.read(os.path.join(GOLDEN_DIR, "totals_the_board.bbs")))
        self.assertFalse(os.path.exists(os.path.join(host, "QUORVELN.ERR")))
        self.assertFalse(os.path.exists(os.path.join(host, LOCK_DIRECTORY)))

    def kill_while_holding(self, slow, deadline):
        """Kills the slow instance once the lock's directory has stood for
        CAUGHT_HOLDING_SECONDS; returns whether it was still there after the kill."""
        lock = os.path.join(self.host, LOCK_DIRECTORY)
        standing_since = None
        while time.monotonic() < deadline and self.processes[-1].poll() is None:
            if not os.path.isdir(lock):
                standing_since = None
            elif standing_since is None:
                standing_since = time.monotonic()
            elif time.monotonic() - standing_since >= CAUGHT_HOLDING_SECONDS:
                self.processes[-1].send_signal(signal.SIGKILL)
                self.processes[-1].wait()
                return os.path.isdir(lock)
            time.sleep(0.01)
        return False


if __name__ == "__main__":
    harness.main()
