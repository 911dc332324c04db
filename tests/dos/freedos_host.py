"""Runs the DOS program on a real DOS kernel: FreeDOS in qemu, through the harness kept in
shared/freedos beside the checkout (fdvm.py; QUORVELN_FREEDOS names another place).

DOSBox's DOS is part of the emulator; what a kernel does with a full root directory, long-name
entries, read-only attributes, a write-protected floppy or a failing sector is tried here. A run
boots qemu and costs a few seconds, so tests put their hosts into few runs and run them at once
(run_all). A test class skips in setUpClass with why_freedos_cannot_run()'s reason.
"""

import concurrent.futures
import fcntl
import importlib.util
import os
import shutil
import tempfile
import time
import warnings

from dosbox_harness import TOP, dos_program

TOOLS = {"qemu-system-i386": "qemu-system-x86", "mcopy": "mtools", "mkfs.fat": "dosfstools"}
# Runs of qemu at once: each is one busy thread under TCG.
PARALLEL_RUNS = max(1, min(8, (os.cpu_count() or 2) - 1))
# The slots that hold the runs to that many on the whole machine, whichever test process starts
# them: ctest runs several DOS tests at once, and a qemu starved of its core runs past the time
# limit of the run.
RUN_SLOTS = os.path.join(tempfile.gettempdir(), "quorveln-freedos-runs")


def freedos_directory():
    """The harness's directory: $QUORVELN_FREEDOS, else shared/freedos beside the checkout or
    beside one of its parents (a worktree); None when there is none."""
    named = os.environ.get("QUORVELN_FREEDOS")
    candidates = [named] if named else []
    if not named:
        parent = os.path.dirname(TOP)
        while True:
            candidates.append(os.path.join(parent, "shared", "freedos"))
            if os.path.dirname(parent) == parent:
                break
            parent = os.path.dirname(parent)
    for candidate in candidates:
        if os.path.exists(os.path.join(candidate, "fdvm.py")):
            return candidate
    return None


def in_a_run_slot(run_host_dir):
    """run_host_dir, each run started once one of the machine's PARALLEL_RUNS slots is free; its
    time limit counts from then."""
    def run_in_a_slot(*args, **kwargs):
        os.makedirs(RUN_SLOTS, exist_ok=True)
        while True:
            for slot in range(PARALLEL_RUNS):
                with open(os.path.join(RUN_SLOTS, str(slot)), "a") as held:
                    try:
                        fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    except BlockingIOError:
                        continue
                    return run_host_dir(*args, **kwargs)
            time.sleep(0.1)
    return run_in_a_slot


def why_freedos_cannot_run():
    """A reason to skip the FreeDOS tests, or None when the harness, its tools and
    QUORVELN.EXE are all there."""
    if freedos_directory() is None:
        return ("the FreeDOS harness is missing (shared/freedos beside the checkout, or set "
                "QUORVELN_FREEDOS)")
    missing = sorted({package for tool, package in TOOLS.items() if shutil.which(tool) is None})
    if missing:
        return "the FreeDOS harness needs " + ", ".join(missing) + " (Debian packages)"
    if dos_program() is None:
        return "build/dos/QUORVELN.EXE is not built (set QUORVELN_DOS_EXE or build the dos preset)"
    return None


_fdvm = None


def fdvm():
    """The harness module (make_hard_disk, make_floppy, run_host_dir, Outcome)."""
    global _fdvm
    if _fdvm is None:
        path = os.path.join(freedos_directory(), "fdvm.py")
        spec = importlib.util.spec_from_file_location("fdvm", path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        module.run_host_dir = in_a_run_slot(module.run_host_dir)
        # Kept only once it is whole: run_all's threads may ask for it at the same time, and one
        # must not take a module still being run.
        _fdvm = module
        # The harness compares files without closing them; that is no finding of a test.
        warnings.filterwarnings("ignore", category=ResourceWarning, module="fdvm")
    return _fdvm


def hard_disk(mib=64, fat=16, cluster_sectors=None, root_entries=None, readonly=False):
    """A make_disk for run_on_freedos: a hard disk C: of this shape."""
    return lambda work: fdvm().make_hard_disk(os.path.join(work, "host.img"), mib, fat,
                                              cluster_sectors, root_entries, readonly)


def floppy(readonly=False):
    """A make_disk for run_on_freedos: a 1.44 MB floppy B:, write-protected when readonly."""
    return lambda work: fdvm().make_floppy(os.path.join(work, "host.img"), readonly)


def run_on_freedos(host, nodeid="3", make_disk=None, prepare=None, before=(), hold=False,
                   timeout=30.0):
    """Runs QUORVELN.EXE once with the directory `host` as the root of the host drive and puts
    what the run left back into `host`. Returns fdvm's Outcome. A boot that never reached the
    program (qemu starved on a loaded machine) is tried once more; the host is unchanged then."""
    for attempt in range(2):
        outcome = fdvm().run_host_dir(host, dos_program(), nodeid, make_disk=make_disk,
                                      prepare=prepare, timeout=timeout, hold=hold, before=before)
        if outcome.status == "exit" or outcome.started:
            return outcome
    return outcome


def exit_code(outcome):
    """The program's errorlevel; an AssertionError that says what happened when the run did not
    end normally (a critical-error abort, a hang, a failed boot)."""
    if outcome.status != "exit" or outcome.how != 0:
        raise AssertionError("the run on FreeDOS ended with " + outcome.describe() +
                             ("\n" + outcome.screen if outcome.screen else ""))
    return outcome.code


def run_all(runs):
    """Runs {name: dict of run_on_freedos's arguments} at once; returns {name: Outcome}."""
    with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
        futures = {name: pool.submit(run_on_freedos, **args) for name, args in runs.items()}
        return {name: future.result() for name, future in futures.items()}
