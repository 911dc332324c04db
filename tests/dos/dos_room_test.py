"""The room the resume record leaves, inside DOSBox: QUORVELN.EXE makes or keeps QUORVELN.SCN
only where the disk (function 36h) keeps the room of a whole later run beside it, and removes
it where the disk is shorter, so that the runs fare as they would without it.

DOSBox reports the free clusters the mount gives it (-size bytes per sector, sectors per
cluster, total clusters, free clusters) and writes to the Linux directory whatever that says,
so the test looks at the record alone: made, kept or given back. The host directories are
below the root, whose entries DOSBox does not count; a real DOS's root directory is the
independent suite's.
"""

import os
import shutil
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
from dosbox_harness import Step

RECORD = "QUORVELN.SCN"
NODE_3 = {"WCNODEID": "3"}
# Clusters of 512 bytes: a run needs 32 KiB of them and 8 more (64 + 8), and a new record one.
ROOM_OF_A_RUN = 72


def mount_of(free_clusters):
    return f"-size 512,1,4000,{free_clusters}"


class DosRoomTest(unittest.TestCase):
    """Two hosts per disk: one without a record, one with the record a run on the same host
    left on a roomy disk."""

    @classmethod
    def setUpClass(cls):
        reason = harness.why_dos_program_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="dos-room-")
        cls.records = {}
        # The record a run on a roomy disk leaves.
        cls.other = cls.launch("seed", ROOM_OF_A_RUN + 100, {"S": None})["S"]
        for free in (ROOM_OF_A_RUN - 1, ROOM_OF_A_RUN, ROOM_OF_A_RUN + 1):
            cls.records[free] = cls.launch(f"d{free}", free, {"NEW": None, "OLD": cls.other})

    @classmethod
    def launch(cls, name, free_clusters, hosts_and_records):
        mount = os.path.join(cls.temp.name, name)
        os.makedirs(mount)
        shutil.copy(harness.dos_program(), os.path.join(mount, "QUORVELN.EXE"))
        steps = []
        for directory, record in hosts_and_records.items():
            hosts.lay_out_worked_example(os.path.join(mount, directory))
            if record is not None:
                hosts.write(os.path.join(mount, directory, RECORD), record)
            steps.append(Step(directory, "C:\\QUORVELN.EXE", NODE_3))
        results = harness.run_in_dosbox(mount, steps, mount_options=mount_of(free_clusters))
        for step, result in zip(steps, results):
            assert result.exit_code == 0, (name, step.directory, result.exit_code)
        found = {}
        for directory in hosts_and_records:
            path = os.path.join(mount, directory, RECORD)
            found[directory] = hosts.read(path) if os.path.exists(path) else None
        return found

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_a_roomy_disk_gets_the_record(self):
        self.assertIsNotNone(self.other)
        self.assertEqual(len(self.other), 128)

    def test_the_record_is_made_only_with_a_run_s_room_beside_it(self):
        # A new file takes one cluster.
        self.assertIsNone(self.records[ROOM_OF_A_RUN]["NEW"])
        self.assertEqual(len(self.records[ROOM_OF_A_RUN + 1]["NEW"] or b""), 128)

    def test_a_disk_short_of_a_run_s_room_gets_the_room_back(self):
        self.assertIsNone(self.records[ROOM_OF_A_RUN - 1]["OLD"])
        # At the edge it is kept, and rewritten in place: the same log, the same record.
        self.assertEqual(self.records[ROOM_OF_A_RUN]["OLD"], self.other)


if __name__ == "__main__":
    harness.main()
