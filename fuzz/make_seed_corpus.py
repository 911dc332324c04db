#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets under fuzz/corpus/<target>/.

The seeds are ordinary inputs of each reader, a few of their edges, and for the previewer's
parser the hand-derived display files of tests/testdata. Run it again after changing a target's
input format; libFuzzer grows the corpora from these while it runs.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def config_seeds():
    target = "read_config_file_fuzz"
    write(target, "six_lines", crlf(b"THE BOARD", b"Daily", b"C:\\HOST\\", b"C:\\HOST\\LOGS\\",
                                    b"c:\\disp\\totals.bbs", b"C:\\DISP\\PERIOD.BBS"))
    write(target, "three_lines", crlf(b"THE BOARD", b"NONE", b"host/"))
    write(target, "line_feeds_only", b"THE BOARD\nDaily\nhost/\nlogs/\nT.BBS\nP.BBS\n")
    write(target, "long_values", crlf(b"N" * 80, b"P" * 40, b"H" * 90, b"A" * 90, b"t" * 100,
                                      b"p" * 100))
    write(target, "ctrl_z_in_line_3", crlf(b"THE BOARD", b"Daily") + b"ho\x1ast/\r\nlogs/\r\n")
    write(target, "cr_without_lf", b"THE BOARD\rDaily\r\rhost/\r\n")


def color_seeds():
    target = "color_file_fuzz"
    write(target, "defaults", crlf(b"0", b"C", b"7", b"9", b"3", b"4", b"E"))
    write(target, "two_digits_and_small", crlf(b"1F", b"c", b"7", b"9", b"3", b"4E", b"e"))
    write(target, "empty_lines", crlf(b"0", b"", b"7", b"", b"3", b"4", b"E", b"8"))
    write(target, "four_lines", crlf(b"1", b"2", b"3", b"4"))
    write(target, "ctrl_z", b"1\r\n2\x1a\r\n3\r\n")


def host_config_record(node_info_dir):
    record = bytearray(5379)
    record[231] = len(node_info_dir)
    record[232:232 + len(node_info_dir)] = node_info_dir
    return bytes(record)


def host_stats_record(totals, period):
    record = bytearray(244)
    struct.pack_into("<iiii", record, 39, *totals)
    struct.pack_into("<HHHH", record, 55, *period)
    return bytes(record)


def host_seeds():
    target = "host_records_fuzz"
    config = host_config_record(b"C:\\HOST\\STATS\\")
    stats = host_stats_record((12345, 42, 250, 5), (250, 42, 0, 5))
    write(target, "both_whole", struct.pack("<H", len(config)) + config + stats)
    short_config = host_config_record(b"")[:100]
    write(target, "short_both", struct.pack("<H", len(short_config)) + short_config + stats[:50])
    long_dir = host_config_record(b"D" * 255)
    write(target, "dir_of_255", struct.pack("<H", len(long_dir)) + long_dir +
          host_stats_record((-1, 10000000, -2147483648, 2147483647), (65535, 0, 1, 2)))


def activity_log(calls):
    log = b""
    for number, new_user in enumerate(calls):
        log += crlf(b"------------------ Call %d ------------------" % number,
                    b"      * 8 Databits, No parity, 1 Stop bit, 28800 baud")
        if new_user:
            log += crlf(b"      * New user account created")
        log += crlf(b"      * Read 3 messages", b"      * Logged off normally")
    return log


def activity_seeds():
    target = "scan_activity_log_fuzz"
    # First byte: bit 0 starts the count at the top, the rest is the block size less one.
    write(target, "last_new", b"\x40" + activity_log([False, True]))
    write(target, "last_old", b"\xfe" + activity_log([True, False]))
    write(target, "at_the_top", b"\x01" + activity_log([True]))
    write(target, "ctrl_z_before_new", b"\x12" + activity_log([False]) + b"\x1a" +
          activity_log([True]))
    write(target, "markers_cut_and_lf", b"\x22      * New user\r\n      * 8 Databits\n"
          b"      * New user a\r")


def scan_resume_seeds():
    target = "scan_resume_fuzz"
    # Cut fraction, the record's byte to change (0 none, 255 forged), the change, then the log.
    log = activity_log([False, True, False, True])
    write(target, "half_then_whole", b"\x80\x00\x00" + log)
    write(target, "cut_in_a_marker", b"\x6c\x00\x00" + log)
    write(target, "record_damaged", b"\x80\x63\x40" + log)
    write(target, "forged_record", b"\x80\xff\x00" + b"QVSC\x01001" + b"\x00" * 120 + log)
    write(target, "ctrl_z_first_part", b"\x40\x00\x00" + activity_log([True]) + b"\x1a" +
          activity_log([False]))


def shared_file_seeds():
    target = "shared_text_file_fuzz"
    # Operations: 0 assign, 1 read, 2 rewrite, 3 append, 4 read line, 5 end test, 6 write line,
    # 7 close. Assign's next byte: 0 for F.TXT, 8 for the missing directory.
    line = b"@0C@" + b"\xcd" * 60 + b"@03@"
    rewrite_and_read = bytes([0xFF, 0, 1, 2]) + b"".join(
        bytes([6, len(line)]) + line for _ in range(5)) + bytes([7, 1, 4, 18, 5, 4, 255, 5, 7])
    write(target, "rewrite_then_read", rewrite_and_read)
    text = (b"x" * 259 + b"\x1a" + b"y" * 39)[:300]
    write(target, "append_after_ctrl_z", bytes([100]) + text + bytes([0, 1, 3, 6, 3]) + b"NEW" +
          bytes([7, 1, 4, 200, 4, 200, 7]))
    write(target, "misuse", bytes([0xFF, 1, 4, 5, 6, 1, 65, 7, 0, 8, 1, 2, 3, 7]))


def display_seeds():
    target = "parse_display_text_fuzz"
    testdata = os.path.join(ROOT, "tests", "testdata")
    for name in sorted(os.listdir(testdata)):
        if name.endswith(".bbs"):
            with open(os.path.join(testdata, name), "rb") as page:
                write(target, name[:-4], b"\x07" + page.read())
    write(target, "codes_cut", b"\x00@0C@@CLS@@NOPAUSE@@PAUSE@\r\n@X@0C@@HELLO@@0")


if __name__ == "__main__":
    config_seeds()
    color_seeds()
    host_seeds()
    activity_seeds()
    shared_file_seeds()
    scan_resume_seeds()
    display_seeds()
