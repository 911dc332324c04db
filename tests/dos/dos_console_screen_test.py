"""The console screens of QUORVELN.EXE as they stand in video memory after a run, cell by cell
with their colours: the banner and the summary that a fatal error after the summary leaves
standing, with a run-time error's report on the row below them, and the cleared screen a normal
run ends with. They are read three ways: from the
colour screen at B800h; from the window a multitasker hands out (STANDIN.COM plays one), while
the real screen stays untouched and every change is told; and from the monochrome screen at
B000h of a Hercules machine (mode 7).
"""

import os
import shutil
import tempfile
import unittest

import dos_hosts as hosts
import dosbox_harness as harness
import expected_screens as screens
from dosbox_harness import COLOUR_SCREEN, MONOCHROME_SCREEN, Step
from dosbox_harness_test import REAL_FILL, WINDOW_FILL, read_stand_in_run

NODE_3 = {"WCNODEID": "3"}


def without_activity_log(totals=hosts.WORKED_TOTALS, period=hosts.WORKED_PERIOD,
                         period_name="Daily"):
    """The worked example's host without node 3's activity log: the run stops at the tally,
    after the summary, and leaves both screens."""
    def prepare(directory):
        hosts.lay_out_worked_example(directory)
        hosts.write_config(directory, period=period_name)
        hosts.write(os.path.join(directory, "stats", "NODEINFO.DAT"),
                    hosts.host_stats_record(totals, period))
        os.remove(os.path.join(directory, "logs", "ACTIVITY.003"))
    return prepare


# The widest numbers the summary shows: totals of ten and eleven characters run on past their
# seven columns, never cut; the period counters' largest and smallest.
WIDE_TOTALS = (2147483647, -2147483648, 9999999, -1)
WIDE_PERIOD = (65535, 0, 1, 100)

def period_page_in_missing_directory(directory):
    """The worked example with display file 2 in a directory that does not exist: the run ends
    with run-time error 3 once both screens are drawn."""
    hosts.lay_out_worked_example(directory)
    hosts.write_config(directory, path2="NOWHERE\\PERIOD.BBS")


def with_report_below(screen, report):
    """The screen with the run-time error's report at column 1 of row 17, the row below the
    summary, in the attribute DOS writes it in there."""
    screens.put(screen, 1, 17, report, screens.NORMAL)
    return screen


# Directory -> (how the host is laid out, the screen the run must leave, its exit code).
CASES = {
    "NORMAL": (hosts.lay_out_worked_example, screens.blank_screen(), 0),
    "FATAL": (without_activity_log(),
              screens.both_screens("Daily", hosts.WORKED_TOTALS, hosts.WORKED_PERIOD), 0),
    "WIDE": (without_activity_log(WIDE_TOTALS, WIDE_PERIOD, "NONE"),
             screens.both_screens("NONE", WIDE_TOTALS, WIDE_PERIOD), 0),
    "RUNTIME": (period_page_in_missing_directory,
                with_report_below(
                    screens.both_screens("Daily", hosts.WORKED_TOTALS, hosts.WORKED_PERIOD),
                    "quorveln: run-time error 3: path not found (NOWHERE\\PERIOD.BBS)"), 3),
}
# A multitasker would show DOS's own writing in the window too; our stand-in leaves it on the
# real screen, so the report is no case for the window.
WINDOW_CASES = [name for name in CASES if name != "RUNTIME"]


def banner_only():
    screen = screens.blank_screen()
    screens.draw_banner(screen)
    return bytes(screen)


class ScreenTestCase(unittest.TestCase):
    """Lays out CASES under a fresh C: with QUORVELN.EXE in its root."""

    def setUp(self):
        reason = harness.why_dos_program_cannot_run()
        if reason:
            self.skipTest(reason)
        self.temp = tempfile.TemporaryDirectory(prefix="dos-screen-")
        self.mount = self.temp.name
        for name, (prepare, _, _) in CASES.items():
            os.makedirs(os.path.join(self.mount, name))
            prepare(os.path.join(self.mount, name))
        shutil.copy(harness.dos_program(), os.path.join(self.mount, "QUORVELN.EXE"))

    def tearDown(self):
        self.temp.cleanup()

    def assertScreen(self, actual, expected):
        differences = screens.screen_differences(actual, expected)
        if differences:
            self.fail("cells that differ:\n" + differences)


class ColourScreenTest(ScreenTestCase):
    def test_screens_in_video_memory_match_their_layout_and_colours(self):
        steps = [Step(name, "C:\\QUORVELN.EXE", NODE_3, COLOUR_SCREEN) for name in CASES]
        results = harness.run_in_dosbox(self.mount, steps)
        for name, result in zip(CASES, results):
            with self.subTest(name):
                self.assertEqual(result.exit_code, CASES[name][2])
                self.assertScreen(result.screen, CASES[name][1])


class MultitaskerWindowTest(ScreenTestCase):
    def test_screens_are_drawn_in_the_window_and_each_is_told(self):
        steps = [Step(name, "C:\\STANDIN.COM C:\\QUORVELN.EXE", NODE_3)
                 for name in WINDOW_CASES]
        results = harness.run_in_dosbox(self.mount, steps)
        for name, result in zip(WINDOW_CASES, results):
            with self.subTest(name):
                self.assertEqual(result.exit_code, 0)
                run = read_stand_in_run(os.path.join(self.mount, name))
                self.assertScreen(run.window, CASES[name][1])
                self.assertEqual(set(zip(run.real[0::2], run.real[1::2])), {REAL_FILL},
                                 "the real screen at B800h was drawn on")
                # The window was asked for with the buffer the program would use without one.
                self.assertGreaterEqual(run.window_calls, 1)
                self.assertEqual((run.first_es, run.first_di), (0xB800, 0))

                # A multitasker that shows only what it is told shows the same as the window, and
                # was told after the banner and again after the summary was drawn.
                self.assertEqual(run.log_full, 0, "the stand-in's log ran out of room")
                self.assertEqual(run.stray_changes, [], "changes told outside the window")
                frames = run.replay(bytes(bytearray(WINDOW_FILL) * 2000))
                self.assertTrue(frames, "no change was told")
                self.assertScreen(frames[-1], run.window)
                with_banner = banner_only()
                with_summary = bytes(screens.both_screens(*SUMMARY_OF[name]))
                self.assertIn(with_banner, frames, "not told once the banner stood")
                self.assertIn(with_summary, frames, "not told once the summary stood")
                self.assertLess(frames.index(with_banner), frames.index(with_summary))


# What the summary of each case shows: period name, totals, period counters.
SUMMARY_OF = {
    "NORMAL": ("Daily", hosts.WORKED_TOTALS, hosts.WORKED_PERIOD),
    "FATAL": ("Daily", hosts.WORKED_TOTALS, hosts.WORKED_PERIOD),
    "WIDE": ("NONE", WIDE_TOTALS, WIDE_PERIOD),
}


class MonochromeScreenTest(ScreenTestCase):
    def test_screens_stand_at_b000_in_mode_7(self):
        steps = [Step(name, "C:\\QUORVELN.EXE", NODE_3, MONOCHROME_SCREEN) for name in CASES]
        results = harness.run_in_dosbox(self.mount, steps, machine="hercules")
        for name, result in zip(CASES, results):
            with self.subTest(name):
                self.assertEqual(result.exit_code, CASES[name][2])
                self.assertScreen(result.screen, CASES[name][1])


if __name__ == "__main__":
    harness.main()
