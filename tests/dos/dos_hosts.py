"""Hosts for whole runs of the DOS program, laid out the way the Linux end-to-end tests lay
them out (tests/whole_run_test.cc with src/testing/host_builder.cc), and the sample host of
tools/make_sample_host.py. Records are packed here byte by byte from their offsets.
"""

import os
import struct
import subprocess
import sys
import time

from dosbox_harness import TOP

HOST_CONFIG_SIZE = 5379
NODE_INFO_DIR_OFFSET = 231  # length byte, then the text
HOST_STATS_SIZE = 244
TOTALS_OFFSET = 39  # calls, users, files, messages: signed 32-bit
PERIOD_OFFSET = 55  # calls, messages, downloads, uploads: unsigned 16-bit

# The worked example of the pages: totals of 12345 calls, 42 users, 250 files, 5 messages;
# the period's 250 calls, 42 messages, 0 downloads, 5 uploads.
WORKED_TOTALS = (12345, 42, 250, 5)
WORKED_PERIOD = (250, 42, 0, 5)


def crlf_lines(lines):
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


def host_config_record(node_info_dir):
    record = bytearray(HOST_CONFIG_SIZE)
    record[NODE_INFO_DIR_OFFSET] = len(node_info_dir)
    encoded = node_info_dir.encode("cp437")
    record[NODE_INFO_DIR_OFFSET + 1:NODE_INFO_DIR_OFFSET + 1 + len(encoded)] = encoded
    return bytes(record)


def host_stats_record(totals=WORKED_TOTALS, period=WORKED_PERIOD):
    record = bytearray(HOST_STATS_SIZE)
    struct.pack_into("<4i", record, TOTALS_OFFSET, *totals)
    struct.pack_into("<4H", record, PERIOD_OFFSET, *period)
    return bytes(record)


def activity_log(calls_by_new_users):
    text = b""
    for hour, new_user in enumerate(calls_by_new_users, start=8):
        text += crlf_lines([f"------------------ Call at {hour % 24}:00 ------------------",
                            "      * 8 Databits, No parity, 1 Stop bit, 28800 baud"])
        if new_user:
            text += crlf_lines(["      * New user account created"])
        text += crlf_lines(["      * Read 3 messages", "      * Logged off normally"])
    return text


def current_month():
    return time.localtime().tm_mon


def tally_record(count, month=None):
    return struct.pack("<HH", count, current_month() if month is None else month)


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_config(directory, period="Daily", path1="TOTALS.BBS", path2="PERIOD.BBS",
                 board="THE BOARD", activity_dir="logs/", host_dir="host/"):
    write(os.path.join(directory, "QUORVELN.CFG"),
          crlf_lines([board, period, host_dir, activity_dir, path1, path2]))


def lay_out_worked_example(directory):
    """The worked example as node 3's host: six new users counted before this run, whose
    caller is the seventh."""
    write(os.path.join(directory, "host", "MAKEWILD.DAT"), host_config_record("stats/"))
    write(os.path.join(directory, "stats", "NODEINFO.DAT"), host_stats_record())
    write(os.path.join(directory, "logs", "ACTIVITY.003"),
          activity_log([False, True, False, True]))
    write(os.path.join(directory, "QUORVELN.DAT"), tally_record(6))
    write_config(directory)


def lay_out_sample_host(directory):
    """tools/make_sample_host.py's host, to be run as node 2."""
    subprocess.run([sys.executable, os.path.join(TOP, "tools", "make_sample_host.py"), directory],
                   check=True)
