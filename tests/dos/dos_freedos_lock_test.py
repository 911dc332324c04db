"""The host's lock on a real DOS kernel (FreeDOS in qemu, no SHARE), where DOSBox cannot show it:
a lock directory that cannot be made for a cause other than "it exists" ends the run at once
with that cause, never after the four-minute wait (the lock violation, 33); read-only attributes
on the lock files cost nothing, since no run writes into them.

Each run has far less time than the wait: one that waited would be cut off and fail.
"""

import os
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos

LOCK_VIOLATION = 33
# Far beyond a run, far short of the lock's four-minute wait.
TIMEOUT = 60.0


def worked_example(directory):
    hosts.lay_out_worked_example(directory)


def without_configuration(directory):
    """No QUORVELN.CFG and an old error log: the entry goes under the error log's lock."""
    hosts.lay_out_worked_example(directory)
    os.remove(os.path.join(directory, "QUORVELN.CFG"))
    hosts.write(os.path.join(directory, "QUORVELN.ERR"), b"an old entry\r\n")


def read_only_lock_files(disk):
    disk.attrib("+r", "QUORVELN.LCK", "QUORVELN.ELK")


def lock_files_and_old_log(directory):
    hosts.lay_out_worked_example(directory)
    for name in ("QUORVELN.LCK", "QUORVELN.ELK"):
        hosts.write(os.path.join(directory, name), b"")


# name: (lay out the host, make the disk, prepare it, the exit code or None for "not 0 or 33")
CASES = {
    "write-protected floppy": (worked_example, freedos.floppy(readonly=True), None, None),
    "write-protected floppy, error log's lock": (without_configuration,
                                                freedos.floppy(readonly=True), None, None),
    "disk that fails every write": (worked_example, freedos.hard_disk(readonly=True), None, None),
    "read-only lock files": (lock_files_and_old_log, freedos.hard_disk(), read_only_lock_files, 0),
}


class FreeDosLockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = freedos.why_freedos_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        # Loaded once here: run_all's threads would each start loading it.
        freedos.fdvm()

    def test_a_lock_that_cannot_be_taken_ends_the_run_at_once(self):
        with tempfile.TemporaryDirectory(prefix="freedos-lock-") as temp:
            runs = {}
            for name, (lay_out, make_disk, prepare, _) in CASES.items():
                host = os.path.join(temp, name.replace(" ", "-").replace(",", ""))
                os.makedirs(host)
                lay_out(host)
                runs[name] = dict(host=host, make_disk=make_disk, prepare=prepare,
                                  timeout=TIMEOUT)
            outcomes = freedos.run_all(runs)
            for name, (_, _, _, expected) in CASES.items():
                with self.subTest(name):
                    code = freedos.exit_code(outcomes[name])
                    if expected is None:
                        self.assertNotIn(code, (0, LOCK_VIOLATION))
                    else:
                        self.assertEqual(code, expected)
                        host = runs[name]["host"]
                        self.assertEqual(hosts.read(os.path.join(host, "QUORVELN.DAT"))[:2],
                                         (7).to_bytes(2, "little"))
                    self.assertFalse(os.path.exists(os.path.join(runs[name]["host"],
                                                                 "QUORVELN.LCD")))


if __name__ == "__main__":
    harness.main()
