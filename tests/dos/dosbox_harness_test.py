"""The harness and our DOS test tools, tried on PROBE.COM, whose exit code and screen are known:
the exit-code ladder, the screen copy at B800h and, on a monochrome machine, at B000h, and the
multitasker stand-in's window, real screen and log of notifications."""

import os
import struct
import tempfile
import unittest

import dosbox_harness as harness
from dosbox_harness import COLOUR_SCREEN, MONOCHROME_SCREEN, Step, cell

PROBE_TEXT_ATTRIBUTE = 0x1E
PROBE_BLOCK = (0xDB, 0x4F)

# The stand-in's fills (src/testing/dos/multitasker_stand_in.s).
WINDOW_FILL = (0x7E, 0x5A)
REAL_FILL = (0xB1, 0x1B)


def probe_cells_are_drawn(test, screen):
    test.assertIsNotNone(screen)
    test.assertEqual(len(screen), harness.SCREEN_BYTES)
    for column, ch in enumerate("PROBE", start=1):
        test.assertEqual(cell(screen, column, 1), (ord(ch), PROBE_TEXT_ATTRIBUTE))
    test.assertEqual(cell(screen, 80, 25), PROBE_BLOCK)


class HarnessTest(unittest.TestCase):
    def setUp(self):
        reason = harness.why_dosbox_cannot_run()
        if reason:
            self.skipTest(reason)
        self.temp = tempfile.TemporaryDirectory(prefix="dosbox-harness-")
        self.mount = self.temp.name
        os.makedirs(os.path.join(self.mount, "WORK"))

    def tearDown(self):
        self.temp.cleanup()

    def test_every_exit_code_comes_out_with_the_screen_left_behind(self):
        codes = [0, 1, 2, 3, 5, 99, 100, 101, 127, 128, 200, 254, 255]
        steps = [Step("WORK", f"C:\\PROBE.COM {code}", screen=COLOUR_SCREEN) for code in codes]
        results = harness.run_in_dosbox(self.mount, steps)
        self.assertEqual([result.exit_code for result in results], codes)
        for result in results:
            probe_cells_are_drawn(self, result.screen)

    def test_the_environment_is_set_for_its_step_only(self):
        # A step that sets no variable must not see one an earlier step set: PROBE.COM's
        # exit code is the number in its command line, which DOS expands from the variable.
        steps = [Step("WORK", "C:\\PROBE.COM %CODE%", {"CODE": "42"}),
                 Step("WORK", "C:\\PROBE.COM 7%CODE%")]
        results = harness.run_in_dosbox(self.mount, steps)
        self.assertEqual([result.exit_code for result in results], [42, 7])

    def test_monochrome_machine_has_its_screen_at_b000(self):
        steps = [Step("WORK", "C:\\PROBE.COM 9", screen=MONOCHROME_SCREEN)]
        [result] = harness.run_in_dosbox(self.mount, steps, machine="hercules")
        self.assertEqual(result.exit_code, 9)
        probe_cells_are_drawn(self, result.screen)

    def test_stand_in_gives_the_child_its_window_and_logs_each_change(self):
        steps = [Step("WORK", "C:\\STANDIN.COM C:\\PROBE.COM 42", screen=COLOUR_SCREEN)]
        [result] = harness.run_in_dosbox(self.mount, steps)
        self.assertEqual(result.exit_code, 42)
        run = read_stand_in_run(os.path.join(self.mount, "WORK"))

        probe_cells_are_drawn(self, run.window)
        untouched = [cell(run.window, column, row) for row in range(1, 26)
                     for column in range(1, 81) if (row, column) != (25, 80)
                     and not (row == 1 and column <= 5)]
        self.assertEqual(set(untouched), {WINDOW_FILL})
        self.assertEqual(set(zip(run.real[0::2], run.real[1::2])), {REAL_FILL})
        self.assertEqual(result.screen, run.real)

        self.assertEqual((run.window_calls, run.first_es, run.first_di), (1, 0xB800, 0))
        self.assertEqual((run.change_calls, run.log_full, run.exec_error), (2, 0, 0))
        self.assertEqual([(offset, len(cells) // 2) for offset, cells in run.changes],
                         [(0, 5), (3998, 1)])
        self.assertEqual(run.changes[0][1], bytes(run.window[0:10]))
        self.assertEqual(run.changes[1][1], bytes(PROBE_BLOCK))

    def test_stand_in_reports_a_child_it_cannot_start(self):
        [result] = harness.run_in_dosbox(self.mount, [Step("WORK", "C:\\STANDIN.COM C:\\NONE.EXE")])
        self.assertEqual(result.exit_code, 254)
        run = read_stand_in_run(os.path.join(self.mount, "WORK"))
        self.assertEqual(run.exec_error, 2)  # file not found
        self.assertEqual(run.window_calls, 0)


class StandInRun:
    """What STANDIN.COM wrote: the window, the real screen and the notifications, each change
    as (offset in the window, cells as they stood when it was told)."""

    def __init__(self, window, real, notify):
        (self.window_calls, self.first_es, self.first_di, self.window_segment,
         self.change_calls, self.log_full, self.exec_error) = struct.unpack_from("<7H", notify)
        self.window, self.real, self.changes = window, real, []
        self.stray_changes = []  # told for cells outside the window
        at = 14
        while at < len(notify):
            es, di, count = struct.unpack_from("<3H", notify, at)
            cells = notify[at + 6:at + 6 + 2 * count]
            at += 6 + 2 * count
            offset = es * 16 + di - self.window_segment * 16
            if offset < 0 or offset % 2 or offset + len(cells) > harness.SCREEN_BYTES:
                self.stray_changes.append((es, di, count))
            else:
                self.changes.append((offset, cells))

    def replay(self, start):
        """The window as a multitasker that copies each told change would show it, after each
        change in turn, starting from `start`."""
        shown = bytearray(start)
        frames = []
        for offset, cells in self.changes:
            shown[offset:offset + len(cells)] = cells
            frames.append(bytes(shown))
        return frames


def read_stand_in_run(directory):
    def read(name):
        with open(os.path.join(directory, name), "rb") as f:
            return f.read()
    return StandInRun(read("WINDOW.SCR"), read("REAL.SCR"), read("NOTIFY.BIN"))


if __name__ == "__main__":
    harness.main()
