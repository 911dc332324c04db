"""QUORVELN.EXE inside DOSBox with the host directory on a full Linux disk. DOSBox writes a
mounted directory through the C library's buffers and reports every write as done; the bytes
that do not fit are lost at the close, without an error. The tally's replace must not put such a
temporary in the tally's place: the run ends with the disk write error, as on any full disk, the
old QUORVELN.DAT stays, and a run with room again counts on from it.

The full disk is a small tmpfs mounted below DOSBox's C: (the host's directory), which needs
root; elsewhere the test is skipped.
"""

import os
import subprocess
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
from dosbox_harness import Step

HOST = "FULL"
NODE_3 = {"WCNODEID": "3"}
TMPFS_BYTES = 256 * 1024


def fill(directory):
    """Writes a filler into the directory until its disk takes no more."""
    with open(os.path.join(directory, "FILLER"), "wb", buffering=0) as filler:
        for size in (64 * 1024, 4096, 512, 1):
            try:
                while True:
                    filler.write(b"\0" * size)
            except OSError:
                pass


class DosFullHostDiskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-full-disk-")
        cls.host = os.path.join(cls.temp.name, HOST)
        os.makedirs(cls.host)
        try:
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % TMPFS_BYTES,
                                      "tmpfs", cls.host], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
            why = mounted.stdout.decode(errors="replace").strip() if mounted.returncode else ""
        except OSError as error:
            why = str(error)
        if why:
            cls.temp.cleanup()
            raise unittest.SkipTest("no small disk can be mounted here (needs root): " + why)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["umount", cls.host])
        cls.temp.cleanup()

    def run_node_3(self):
        mount = self.temp.name
        with open(harness.dos_program(), "rb") as program:
            hosts.write(os.path.join(mount, "QUORVELN.EXE"), program.read())
        return harness.run_in_dosbox(mount, [Step(HOST, "C:\\QUORVELN.EXE", NODE_3)])[0].exit_code

    def test_the_tally_survives_a_full_host_disk(self):
        hosts.lay_out_worked_example(self.host)
        tally = hosts.read(os.path.join(self.host, "QUORVELN.DAT"))
        fill(self.host)
        self.assertEqual(self.run_node_3(), 101)
        self.assertEqual(hosts.read(os.path.join(self.host, "QUORVELN.DAT")), tally)
        names = os.listdir(self.host)
        self.assertNotIn("QUORVELN.TMP", names)
        for name in names:
            if name.startswith("QUORVELN.") and name != "QUORVELN.LCK":
                self.assertGreater(os.path.getsize(os.path.join(self.host, name)), 0, name)
        # With room again, the next run counts on from the tally that stayed: six and this one.
        os.remove(os.path.join(self.host, "FILLER"))
        self.assertEqual(self.run_node_3(), 0)
        self.assertEqual(hosts.read(os.path.join(self.host, "QUORVELN.DAT")),
                         hosts.tally_record(7))


if __name__ == "__main__":
    harness.main()
