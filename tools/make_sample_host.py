#!/usr/bin/env python3
"""Lays out a small sample host in a directory, the way a board keeps its files.

    python3 tools/make_sample_host.py DIR

DIR/QUORVELN.CFG      the program's configuration (paths written the DOS way)
DIR/HOST/MAKEWILD.DAT the host's main configuration record (5379 bytes), naming HOST\\ as the
                      directory of NODEINFO.DAT
DIR/HOST/NODEINFO.DAT the host's statistics record (244 bytes)
DIR/LOGS/ACTIVITY.002 node 2's activity log: a few calls, the last one a new user's
DIR/DISP/             where the two display files go

Run the program in DIR with WCNODEID=2.
"""

import argparse
import os
import struct
import sys

HOST_CONFIG_SIZE = 5379
NODE_INFO_DIR_OFFSET = 231
HOST_STATS_SIZE = 244

TOTALS = {"calls": 48213, "users": 1377, "files": 8640, "msgs": 21955}
PERIOD = {"calls": 37, "msgs": 112, "downloads": 64, "uploads": 9}

CALLS = [
    ("09:12", "Ann Calder", False),
    ("10:47", "Bertram Oyelaran", False),
    ("13:05", "Cho Min-ji", False),
    ("16:30", "Dario Vesk", True),
    ("19:58", "Edda Lindqvist", False),
    ("22:41", "Farid Nouri", True),
]


def host_config_record(node_info_dir):
    record = bytearray(HOST_CONFIG_SIZE)
    encoded = node_info_dir.encode("ascii")
    record[NODE_INFO_DIR_OFFSET] = len(encoded)
    record[NODE_INFO_DIR_OFFSET + 1:NODE_INFO_DIR_OFFSET + 1 + len(encoded)] = encoded
    return bytes(record)


def host_stats_record():
    record = bytearray(HOST_STATS_SIZE)
    struct.pack_into("<iiii", record, 39, TOTALS["calls"], TOTALS["users"], TOTALS["files"],
                     TOTALS["msgs"])
    struct.pack_into("<HHHH", record, 55, PERIOD["calls"], PERIOD["msgs"], PERIOD["downloads"],
                     PERIOD["uploads"])
    return bytes(record)


def activity_log():
    lines = []
    for time, name, new_user in CALLS:
        lines.append(f"------------------ {time} node 2 ------------------")
        lines.append("      * 8 Databits, No parity, 1 Stop bit, 28800 baud")
        if new_user:
            lines.append(f"      * New user application for {name}")
        else:
            lines.append(f"      * {name} logged on")
        lines.append("      * Read 4 messages in area 1")
        lines.append("      * Logged off normally")
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def config_file():
    lines = ["HARBOUR LIGHTS BBS", "Daily", "HOST\\", "LOGS\\", "DISP\\TOTALS.BBS",
             "DISP\\PERIOD.BBS"]
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def read_arguments():
    parser = argparse.ArgumentParser(
        prog="make_sample_host.py", usage="%(prog)s DIR",
        description=__doc__.split("\n\n", 2)[0],
        epilog=__doc__.split("\n\n", 2)[2], formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("directory", metavar="DIR", help="where to lay out the host")
    args = parser.parse_args()
    # A name such as "-x" after "--" would be taken as written; a slip of an option is likelier,
    # and would leave a host under a name that looks like one.
    if args.directory.startswith("-"):
        parser.error(f"{args.directory}: a directory name that starts with - is taken for an "
                     f"option; write ./{args.directory} if it is meant")
    return args


def main():
    top = read_arguments().directory
    for sub in ("HOST", "LOGS", "DISP"):
        os.makedirs(os.path.join(top, sub), exist_ok=True)
    write(os.path.join(top, "QUORVELN.CFG"), config_file())
    write(os.path.join(top, "HOST", "MAKEWILD.DAT"), host_config_record("HOST\\"))
    write(os.path.join(top, "HOST", "NODEINFO.DAT"), host_stats_record())
    write(os.path.join(top, "LOGS", "ACTIVITY.002"), activity_log())


if __name__ == "__main__":
    main()
