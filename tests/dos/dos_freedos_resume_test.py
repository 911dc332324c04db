"""The resume record on a real DOS kernel (FreeDOS in qemu), where DOSBox cannot show it: the
host in the root of a FAT16 disk, whose 512 entries are all the names it can ever hold, long
names among them; and a disk whose clusters run out.

Each case is a pair of twins: the host an earlier run left, with its record QUORVELN.SCN, and
the same host without the record. Both run after a new user's call, on disks made alike; the
pair must end alike: the same exit code and every file but the record the same, byte for byte.
A record that took the entry or the cluster its twin's run uses would make the pair differ.
"""

import os
import re
import shutil
import struct
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import freedos_host as freedos

RECORD = "QUORVELN.SCN"
FILLER = "FILLER.BIN"
NODE = "3"
ROOT_ENTRIES = 512
SECTORS_PER_CLUSTER = 4
ENTRY_SIZE = 32
DISK_MIB = 16
# The free entries the record leaves beside it, or it is given back.
ROOM_OF_A_RUN_IN_ENTRIES = 8


def root_directory(disk):
    """(offset of the root directory in the image, its entries, bytes per cluster), from the
    boot sector of the disk's FAT."""
    offset = freedos.fdvm().PART_START * 512 if disk.kind == "hd" else 0
    with open(disk.path, "rb") as image:
        image.seek(offset)
        boot = image.read(512)
    sector, per_cluster, reserved, fats, entries = struct.unpack_from("<HBHBH", boot, 11)
    per_fat = struct.unpack_from("<H", boot, 22)[0]
    return offset + (reserved + fats * per_fat) * sector, entries, sector * per_cluster


def free_root_entries(disk):
    """The root's entries never used or deleted: those a new name may take."""
    start, entries, _ = root_directory(disk)
    with open(disk.path, "rb") as image:
        image.seek(start)
        root = image.read(entries * ENTRY_SIZE)
    return sum(1 for at in range(0, len(root), ENTRY_SIZE) if root[at] in (0x00, 0xE5))


def fill_root(free_left):
    """A prepare step that gives the root long names (three entries each: two of the long name,
    one of the short) until `free_left` entries are free, the last few with short names."""
    def prepare(disk):
        work = tempfile.mkdtemp(dir=os.path.dirname(disk.path))
        free = free_root_entries(disk)
        names = []
        while free - 3 * (len(names) + 1) >= free_left:
            names.append("a long file name %03d.txt" % len(names))
        names += ["SHORT%03d.TXT" % n for n in range(free - 3 * len(names) - free_left)]
        for name in names:
            open(os.path.join(work, name), "wb").close()
        if names:
            freedos.fdvm().mt("mcopy", "-i", disk.spec, *names, "::/", cwd=work)
        assert free_root_entries(disk) == free_left, (free_root_entries(disk), free_left)
    return prepare


def fill_clusters(free_left, record_counted):
    """A prepare step that fills the disk with one file until `free_left` clusters are free,
    counting the record's cluster as free where `record_counted` (its twin has no record and
    keeps that cluster free)."""
    def prepare(disk):
        cluster = root_directory(disk)[2]
        size = disk.free_bytes() - (free_left + (1 if record_counted else 0)) * cluster
        path = os.path.join(os.path.dirname(disk.path), FILLER)
        with open(path, "wb") as filler:
            filler.truncate(size)
        freedos.fdvm().mt("mcopy", "-i", disk.spec, path, "::/" + FILLER)
    return prepare


def files_of(directory):
    """Every file below the directory but the record and the fillers, by path: its bytes. The
    lock files' stamps and the error log's dates and times are the clock's, and are masked."""
    found = {}
    for folder, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, directory).upper()
            if relative in (RECORD, FILLER) or relative.startswith(("SHORT", "A LONG")):
                continue
            found[relative] = hosts.read(path)
            if relative in ("QUORVELN.LCK", "QUORVELN.ELK"):
                found[relative] = b""
            elif relative == "QUORVELN.ERR":
                found[relative] = re.sub(rb"[0-9]", b"#", found[relative])
    return found


class FreeDosResumeTwinTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = freedos.why_freedos_cannot_run()
        if reason:
            raise unittest.SkipTest(reason)
        cls.temp = tempfile.TemporaryDirectory(prefix="freedos-resume-")
        # The host as a run on a roomy disk leaves it, with its record.
        cls.seed = os.path.join(cls.temp.name, "seed")
        hosts.lay_out_worked_example(cls.seed)
        outcome = freedos.run_on_freedos(cls.seed, NODE, make_disk=cls.disk())
        assert freedos.exit_code(outcome) == 0
        assert len(hosts.read(os.path.join(cls.seed, RECORD))) == 128
        hosts.write(os.path.join(cls.seed, "logs", "ACTIVITY.003"),
                    hosts.activity_log([False, True, False, True, False, True]))

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    @staticmethod
    def disk(mib=DISK_MIB):
        return freedos.hard_disk(mib, 16, SECTORS_PER_CLUSTER, ROOT_ENTRIES)

    def run_twins(self, prepare_of):
        """Runs each case's twins, a case being (the disk's MiB, the free entries or clusters
        with the record, whether the node's log is missing, so that the run writes an entry into
        the error log); prepare_of(free, with_record) gives the prepare step. Returns
        {case: (outcome with the record, without, host with, host without)}."""
        runs = {}
        for case in self.cases:
            mib, free, log_missing = case
            for with_record in (True, False):
                host = os.path.join(self.temp.name, "%s-%d-%d-%s-%s" % (
                    self._testMethodName, mib, free, log_missing, with_record))
                shutil.copytree(self.seed, host)
                if not with_record:
                    os.remove(os.path.join(host, RECORD))
                if log_missing:
                    os.remove(os.path.join(host, "logs", "ACTIVITY.003"))
                runs[(case, with_record)] = dict(host=host, nodeid=NODE, make_disk=self.disk(mib),
                                                 prepare=prepare_of(free, with_record))
        outcomes = freedos.run_all(runs)
        return {case: (outcomes[(case, True)], outcomes[(case, False)],
                       runs[(case, True)]["host"], runs[(case, False)]["host"])
                for case in self.cases}

    def assert_alike(self, results):
        for case, (kept, without, kept_host, without_host) in results.items():
            with self.subTest(case=case):
                self.assertEqual(freedos.exit_code(kept), freedos.exit_code(without))
                self.assertEqual(files_of(kept_host), files_of(without_host))

    def test_a_root_with_long_names_ends_as_without_the_record(self):
        # The free entries with the record in place; its twin has one more. A run needs one for
        # the lock's directory and one for the temporary of the tally, or for the error log's
        # lock and the error log. DOS reads the root of a disk past 65535 sectors (64 MiB) in
        # another way.
        self.cases = [(DISK_MIB, free, False) for free in (0, 1, 2, 3, 6, 9)]
        self.cases += [(DISK_MIB, 1, True), (DISK_MIB, 2, True), (64, 1, False), (64, 9, False)]
        results = self.run_twins(
            lambda free, with_record: fill_root(free if with_record else free + 1))
        self.assert_alike(results)
        # Somewhere the runs ended for want of an entry, and somewhere they counted.
        codes = {freedos.exit_code(kept) for kept, _, _, _ in results.values()}
        self.assertIn(0, codes)
        self.assertGreater(len(codes), 1)
        # The record stays only where the root keeps the entries of a run beside it: the
        # entries were counted, not guessed (a root that cannot be read keeps no record).
        for (mib, free, log_missing), (_, _, kept_host, _) in results.items():
            with self.subTest(mib=mib, free=free, log_missing=log_missing):
                self.assertEqual(os.path.exists(os.path.join(kept_host, RECORD)),
                                 free > ROOM_OF_A_RUN_IN_ENTRIES)

    def test_a_disk_out_of_clusters_ends_as_without_the_record(self):
        # The free clusters with the record in place; its twin has the record's too.
        self.cases = [(DISK_MIB, free, False) for free in (0, 1, 2)]
        self.assert_alike(self.run_twins(
            lambda free, with_record: fill_clusters(free, not with_record)))


if __name__ == "__main__":
    harness.main()
