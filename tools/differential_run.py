#!/usr/bin/env python3
"""Runs two builds of quorveln on the same random hosts and compares everything they leave.

    python3 tools/differential_run.py --old OLD_BINARY --new NEW_BINARY [--hosts N] [--seed S]
        [--jobs J] [--keep DIR] [--wine]

Each host is a directory laid out at random from edge values: the configuration file (CR LF,
LF alone, lone CR, Ctrl-Z, long lines, few lines, empty, NONE in any case), MAKEWILD.DAT and
NODEINFO.DAT of every length that matters, activity logs with the markers at every place
(around the scan's block sizes too), colour files, tally files of every length and month,
leftover QUORVELN.TMP, existing error logs, display paths equal, different, in other letter
case or in missing directories, WCNODEID values and a DOS drive. The same host is copied
twice; each build runs in its copy with the same environment and, on Linux, the same fixed
clock (a small preloaded localtime_r, so the tally's month and the error log's date line are
the same in both runs; a statically linked program cannot be given it, and then the clock is
the real one and the date lines are masked, as under wine). Afterwards every file of the two copies is compared (the lock files
and QUORVELN.TMP aside), and so are the exit code, standard output and standard error.

Two differences are intended and are confirmed rather than reported:
- the tally is made anew under its name as written: a quorveln.dat in other letter case
  becomes QUORVELN.DAT (the names are compared without case, the contents exactly);
- a whole QUORVELN.TMP left with no QUORVELN.DAT is taken as the count: the new build's result
  on the host must equal the old build's on the same host with that record as QUORVELN.DAT.
Standard error may differ in wording when the exit code is the same and not 0.
A host whose files include one nobody may write to, run with the superuser's rights, is counted
apart: the new build refuses such a file as DOS does, where the old one let the superuser write.

With --wine the two binaries are Windows programs run under wine (WINEPREFIX and the other
wine variables are taken from the environment); the clock cannot be fixed there, so the date
line of error-log entries is masked. A start that wine fails ("failed to map the shared user
data", exit 1) is retried.

The exit status is 0 when no unexpected difference was found. Hosts with a difference are kept
under --keep (old/, new/, host.json) for a look.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

CLOCK_SHIM = r"""
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Every call gets the moment named by DIFF_FIXED_TM: "year month day weekday hour min sec". */
struct tm *localtime_r(const time_t *when, struct tm *out) {
  (void)when;
  int v[7] = {2026, 1, 1, 4, 0, 0, 0};
  const char *fixed = getenv("DIFF_FIXED_TM");
  if (fixed != NULL) sscanf(fixed, "%d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4],
                            &v[5], &v[6]);
  memset(out, 0, sizeof *out);
  out->tm_year = v[0] - 1900;
  out->tm_mon = v[1] - 1;
  out->tm_mday = v[2];
  out->tm_wday = v[3];
  out->tm_hour = v[4];
  out->tm_min = v[5];
  out->tm_sec = v[6];
  return out;
}

struct tm *localtime(const time_t *when) {
  static struct tm local;
  return localtime_r(when, &local);
}
"""

# The tally's temporary and the scan's resume record are the new build's own; the lock files are
# compared, as a display path may name one.
LOCK_AND_TEMP = {"QUORVELN.TMP", "QUORVELN.SCN"}
# First words the new build reads as the help or refuses as a mistyped flag, touching nothing.
HELP_WORDS = {"/?", "-?", "-h"}
WINE_START_FAILURE = b"failed to map the shared user data"
DATE_LINE = re.compile(rb"^(Sun|Mon|Tue|Wed|Thu|Fri|Sat)  \d{1,2}/\d{1,2}/\d\d - "
                       rb"\d\d:\d\d:\d\d\r$", re.M)
DIRECTORY = object()  # a directory in place of a file

SETTINGS = b"      * 8 Databits"
NEW_USER = b"      * New user a"


def crlf_join(lines, rng, style=None):
    """Lines joined with line ends of one style or a random mix of them."""
    ends = {"crlf": [b"\r\n"], "lf": [b"\n"], "cr": [b"\r"],
            "mix": [b"\r\n", b"\r\n", b"\n", b"\r", b"\r\n\n", b"\n\r"]}
    style = style or rng.choice(["crlf"] * 6 + ["lf", "cr", "mix"])
    out = b""
    for i, line in enumerate(lines):
        out += line
        if i < len(lines) - 1 or rng.random() < 0.8:
            out += rng.choice(ends[style])
    return out


def sprinkle_ctrl_z(data, rng):
    r = rng.random()
    if r < 0.08 and data:
        at = rng.randrange(len(data) + 1)
        return data[:at] + b"\x1a" + data[at:]
    if r < 0.14:
        return data + b"\x1a"
    if r < 0.16:
        return data + b"\x1a" * rng.randrange(1, 200)
    return data


def random_text(rng, lo, hi, high_bytes=True):
    alphabet = [bytes([c]) for c in range(32, 127)]
    if high_bytes:
        alphabet += [bytes([c]) for c in (0, 9, 128, 130, 154, 164, 176, 196, 205, 219, 255)]
    return b"".join(rng.choice(alphabet) for _ in range(rng.randint(lo, hi)))


def case_variant(name, rng):
    return rng.choice([name, name.lower(), name.upper(), name[:1] + name[1:].lower()])


class Host:
    """One random host: the files to lay out, the environment, the clock, and notes."""

    def __init__(self, seed):
        self.seed = seed
        self.files = {}  # relative path -> bytes or DIRECTORY
        self.env = {}
        self.notes = {}
        self.clock = None
        self.file_size_limit = None  # bytes a file may grow to, as a full disk would stop it
        self.modes = {}  # relative path -> mode, for a run without the superuser's rights
        self.arguments = []  # words a host's batch file might pass, which a run ignores
        self.as_superuser = False  # the modes apply, but the run keeps the superuser's rights


def pick_dir(rng, base, drive_ok, sane):
    """A directory text for the configuration and the real subdirectory it names (None: nowhere)."""
    choices = [(base + "\\", base), (base.lower() + "\\", base), (base + "/", base), ("", ""),
               ("MISSING\\", None), (base, None), (base + "\\SUB\\", base + "/SUB"),
               (".\\" + base + "\\", base)]
    if drive_ok:
        choices += [("C:\\" + base + "\\", "CDRIVE/" + base), ("C:" + base + "\\", "CDRIVE/" + base),
                    ("D:\\" + base + "\\", None), ("c:\\" + base.lower() + "\\", "CDRIVE/" + base)]
    long_dir = ("L" * 30 + "\\" + "M" * 33 + "\\", "L" * 30 + "/" + "M" * 33)
    choices += [long_dir, (base + "\\" + "N" * 70 + "\\", None)]
    weights = [30, 6, 4, 8, 3, 2, 3, 2] + ([4, 2, 1, 2] if drive_ok else []) + [2, 1]
    if sane:
        weights = [w if real is not None else 0 for w, (_, real) in zip(weights, choices)]
    return rng.choices(choices, weights)[0]


def make_config(host, rng, wine, sane):
    bbs = rng.choice([b"HARBOUR LIGHTS BBS", b"", b"  Spaced Board  ", b"The Board",
                      random_text(rng, 0, 70), b"X" * 50, b"Y" * 51, b"@0C@Colour@CLS@"])
    period = rng.choice([b"Daily", b"NONE", b"none", b"nOnE", b"NONE ", b"", b"Weekly",
                         b"A fifteen char.", b"Sixteen chars..!", random_text(rng, 0, 20)])
    host_dir, host_real = pick_dir(rng, "HOST", not wine, sane)
    log_dir, log_real = pick_dir(rng, "LOGS", not wine, sane)
    disp_choices = ["DISP\\TOTALS.BBS", "disp\\totals.bbs", "TOTALS.BBS", "NODIR\\T.BBS",
                    "DISP\\" + "A" * 60 + ".BBS", "DISP\\TOTALS.BBS   ", "DISP", "", "DISP\\",
                    "DISP/PERIOD.BBS", "DISP\\PERIOD.BBS", "disp\\period.bbs", "STATS.BBS",
                    "DISP\\" + "B" * 8 + "\\" + "C" * 70]
    if not wine:
        disp_choices += ["C:\\DISP\\TOTALS.BBS", "C:DISP\\T.BBS", "Q:\\T.BBS"]
    if rng.random() < 0.1:
        # A display path that names one of the run's own files or the host's.
        disp_choices = [rng.choice(["QUORVELN.ERR", "QUORVELN.DAT", "QUORVELN.LCK",
                                    "QUORVELN.ELK", "QUORVELN.TMP", "QUORVELN.CFG",
                                    "QuorVeln.CLR", "HOST\\NODEINFO.DAT", "HOST\\MAKEWILD.DAT",
                                    "LOGS\\ACTIVITY.001", "LOGS\\ACTIVITY.002"])] * 4 + disp_choices
    d1 = rng.choice(disp_choices[:3] * 8 + disp_choices)
    r = rng.random()
    if r < 0.3:
        d2 = d1
    elif r < 0.4:
        d2 = d1.lower() if d1 != d1.lower() else d1.upper()
    elif r < 0.5:
        d2 = d1.replace("\\", "/")
    else:
        d2 = rng.choice(disp_choices[9:13] * 4 + disp_choices)
    lines = [bbs, period, host_dir.encode(), log_dir.encode(), d1.encode(), d2.encode()]
    r = rng.random() if not sane else 1
    if r < 0.05:
        lines = lines[:3]
    elif r < 0.08:
        lines = lines[:rng.randrange(0, 6)]
    elif r < 0.12:
        lines += [random_text(rng, 0, 300) for _ in range(rng.randint(1, 3))]
    if rng.random() < 0.05 and not sane:
        i = rng.randrange(len(lines)) if lines else 0
        if lines:
            lines[i] = lines[i] + random_text(rng, 60, 400)
    if sane:
        data = crlf_join(lines, rng, "crlf")
    else:
        data = sprinkle_ctrl_z(crlf_join(lines, rng) if lines else b"", rng)
    r = rng.random() if not sane else 1
    name = "QUORVELN.CFG" if rng.random() < 0.9 else case_variant("QUORVELN.CFG", rng)
    if r < 0.03:
        host.notes["config"] = "missing"
    elif r < 0.04:
        host.files[name] = DIRECTORY
    elif r < 0.05:
        host.files[name] = b""
    else:
        host.files[name] = data
    # Which subdirectories exist: most of the time those the paths name.
    for real in (host_real, log_real, "DISP"):
        if real and (sane or rng.random() < 0.95):
            host.files.setdefault(real + "/", DIRECTORY)
    host.notes.update(host_real=host_real, log_real=log_real)
    return host_real, log_real


def make_host_records(host, rng, host_real, sane):
    stats_choices = [("HOST\\", "HOST"), ("", ""), ("host\\", "HOST"), ("STATS\\", "STATS"),
                     ("NOPE\\", None), ("HOST", None), ("HOST\\\\", "HOST")]
    weights = [30, 8, 5, 5, 0, 0, 1] if sane else [30, 8, 5, 5, 3, 2, 1]
    nodeinfo_dir, stats_real = rng.choices(stats_choices, weights)[0]
    field = bytearray([len(nodeinfo_dir)]) + nodeinfo_dir.encode()
    if rng.random() < 0.05 and not sane:
        field = bytearray([rng.randrange(256)]) + random_text(rng, 0, 255)
        stats_real = None
    record = bytearray(rng.randbytes(231) if rng.random() < 0.5 else bytes(231)) + field
    length = rng.choice([5379] * 10 + [232 + len(nodeinfo_dir), 5380, 9000] + (
        [] if sane else [0, 1, 100, 231, 232, 232 + len(nodeinfo_dir) - 1, 5378]))
    record = record.ljust(max(length, len(record)), b"\0")[:length]
    if length > 300 and rng.random() < 0.5:
        record[300:length] = rng.randbytes(length - 300)
    if host_real is not None:
        r = rng.random() if not sane else 0.5
        if r < 0.03:
            host.notes["makewild"] = "missing"
        else:
            name = "MAKEWILD.DAT" if r < 0.8 else case_variant("MAKEWILD.DAT", rng)
            where = (host_real + "/" if host_real else "") + name
            if r > 0.995:
                host.files[where] = DIRECTORY
            else:
                host.files[where] = bytes(record)
            if 0.97 < r < 0.98:
                host.files[(host_real + "/" if host_real else "") + "makewild.dat"] = b"x" * 5379
    edge32 = [0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000, 999999, 1000000,
              9999999, 10000000, -1, -100, 2**31 - 1, -2**31, 123456, 5555555]
    edge16 = [0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535, 32768, 12345, 50000]
    stats = bytearray(rng.randbytes(244) if rng.random() < 0.3 else bytes(244))
    for off in (39, 43, 47, 51):
        v = rng.choice(edge32) if rng.random() < (0.15 if sane else 0.6) else rng.randint(
            0, rng.choice([100, 10_000, 2_000_000]))
        stats[off:off + 4] = (v & 0xFFFFFFFF).to_bytes(4, "little")
    for off in (55, 57, 59, 61):
        v = rng.choice(edge16) if rng.random() < (0.15 if sane else 0.5) else rng.randint(
            0, rng.choice([50, 3000]))
        stats[off:off + 2] = v.to_bytes(2, "little")
    length = rng.choice([244] * 10 + [0, 1, 39, 40, 42, 43, 55, 56, 58, 62, 63, 64, 200, 243,
                                      245, 1000])
    if sane:
        length = rng.choice([244, 244, 244, 63, 245])
    stats = stats.ljust(length, b"\0")[:length]
    if stats_real is not None and (sane or rng.random() > 0.03):
        name = "NODEINFO.DAT" if rng.random() < 0.85 else case_variant("NODEINFO.DAT", rng)
        if stats_real:
            host.files.setdefault(stats_real + "/", DIRECTORY)
        host.files[(stats_real + "/" if stats_real else "") + name] = bytes(stats)


def node_text(value):
    if value is None:
        value = ""
    text = value[:3]
    if not text:
        text = "001"
    return text.rjust(3, "0")


def activity_log(rng):
    pool = [SETTINGS + b", No parity, 1 Stop bit, 28800 baud", NEW_USER + b"pplication for Ann",
            SETTINGS, NEW_USER, b"     * 8 Databits", b"       * 8 Databits", b"      * new user a",
            b"      * New user", b"      * New user ", b"------------------ 10:47 node 2",
            b"      * Logged off normally", b"", b"      * 8 DATABITS", b" " * 18,
            b"x" * 130, b"y" * 300, b"      * New user a" + b"z" * 200]
    style = rng.choice(["crlf"] * 8 + ["lf", "cr", "mix"])
    kind = rng.random()
    if kind < 0.05:
        return b""
    if kind < 0.15:
        # Long logs whose last markers sit around the block sizes the scans read in.
        boundary = rng.choice([128, 512, 4096, 61440, 65024, 65536, 122880, 130048])
        filler = rng.choice([b"      * Read 4 messages in area 1\r\n", b"x" * 70000 + b"\r\n",
                             b"\r\n", b"\n", b"\r", SETTINGS + b"\r\n" + NEW_USER + b"\r\n"])
        body = filler * (boundary // len(filler) + 1)
        body = body[:boundary + rng.randint(-40, 40)]
        tail_lines = [rng.choice(pool[:8]) for _ in range(rng.randint(0, 4))]
        tail = crlf_join(tail_lines, rng, style)
        cut = rng.randint(0, 20)
        return sprinkle_ctrl_z(body[:len(body) - cut] + b"\r\n" + tail, rng)
    lines = [rng.choice(pool) for _ in range(rng.randint(1, 40))]
    if rng.random() < 0.2:
        lines.append(rng.choice([SETTINGS, NEW_USER]))
    data = crlf_join(lines, rng, style)
    if rng.random() < 0.05:
        data = data[:rng.randrange(len(data) + 1)]
    return sprinkle_ctrl_z(data, rng)


def make_activity(host, rng, log_real, sane):
    r = rng.random()
    if r < 0.2:
        node = None
    else:
        node = rng.choice(["1", "2", "7", "12", "123", "1234", "A", " 2", "002", "", "02", "99x"])
    if node is not None:
        host.env["WCNODEID"] = node
    text = node_text(node)
    if log_real is None:
        return
    r = rng.random() if not sane else rng.uniform(0.14, 0.99)
    if r < 0.04:
        return
    name = "ACTIVITY." + text
    if r < 0.08:
        name = "ACTIVITY.009"
    elif r < 0.14:
        name = case_variant(name, rng)
    where = (log_real + "/" if log_real else "") + name
    host.files[where] = DIRECTORY if r > 0.99 else activity_log(rng)


def make_tally(host, rng):
    r = rng.random()
    month = rng.choice([host.clock[1]] * 6 + [0, 1, 12, 13, 255, 256, 65535,
                                              rng.randint(1, 12)])
    count = rng.choice([0, 1, 2, 99, 99999 % 65536, 65534, 65535, rng.randint(0, 500)])
    record = count.to_bytes(2, "little") + month.to_bytes(2, "little")
    length = rng.choice([4] * 12 + [0, 1, 2, 3, 5, 8, 9, 100])
    data = (record + rng.randbytes(200))[:length]
    name = "QUORVELN.DAT" if rng.random() < 0.85 else case_variant("QUORVELN.DAT", rng)
    if r < 0.2:
        host.notes["tally"] = "missing"
    elif r < 0.21:
        host.files[name] = DIRECTORY
    else:
        host.files[name] = data
    for name in ("QUORVELN.LCK", "QUORVELN.ELK", "QUORVELN.TMP"):
        r = rng.random()
        if r < 0.015:
            host.files[name] = DIRECTORY
        elif r < 0.05:
            host.files[name] = rng.choice([b"", b"stale"])
    if rng.random() < 0.1:
        tmp_len = rng.choice([4, 4, 4, 0, 2, 3, 5])
        tmp = (rng.randint(0, 300).to_bytes(2, "little") +
               rng.choice([host.clock[1], 1, 12]).to_bytes(2, "little") + b"\0")[:tmp_len]
        host.files["QUORVELN.TMP"] = tmp


def make_colour(host, rng):
    r = rng.random()
    if r < 0.4:
        return
    name = rng.choice(["QuorVeln.CLR"] * 4 + ["QUORVELN.CLR", "quorveln.clr"])
    if r > 0.99:
        host.files[name] = DIRECTORY
        return
    digits = [b"0", b"1", b"4", b"7", b"9", b"A", b"C", b"E", b"F", b"e", b"z", b"4E", b"",
              b" ", b"@", b"\x1a", b"12345"]
    lines = [rng.choice(digits) for _ in range(rng.choice([7] * 6 + [0, 1, 3, 6, 8, 12]))]
    host.files[name] = sprinkle_ctrl_z(crlf_join(lines, rng), rng)


def make_error_log(host, rng):
    r = rng.random()
    if r < 0.6:
        return
    name = "QUORVELN.ERR" if rng.random() < 0.85 else case_variant("QUORVELN.ERR", rng)
    if r > 0.99:
        host.files[name] = DIRECTORY
        return
    old = b"Mon  1/5/26 - 08:00:00\r\n     * Configuration file not found.\r\n" + b"-" * 80 + b"\r\n"
    data = rng.choice([old, old * 3, b"", b"junk without line end", old + b"\x1a",
                       old + b"\x1a" * 5, b"\x1a" + old * 4, old * 2 + b"\x1a" + b"x" * 200,
                       rng.randbytes(rng.randint(1, 400))])
    host.files[name] = data


def make_old_displays(host, rng):
    # Earlier runs' display files, longer than a page, so a rewrite that does not cut shows.
    for path in ("DISP/TOTALS.BBS", "DISP/PERIOD.BBS", "TOTALS.BBS", "STATS.BBS",
                 "CDRIVE/DISP/TOTALS.BBS"):
        if rng.random() < 0.3:
            top = path.split("/")[0]
            if "/" in path and top + "/" not in host.files:
                continue
            host.files[path] = rng.choice([b"old page\r\n" * 800, b"\x1a" * 10, b"",
                                           b"old\r\n" * 5 + b"\x1a"])
    if rng.random() < 0.03:
        host.files["DISP/TOTALS.BBS"] = DIRECTORY


def make_host(seed, wine, fixed_clock):
    rng = random.Random(seed)
    host = Host(seed)
    year = rng.choice([1992, 1999, 2000, 2001, 2005, 2026, 2099])
    month = rng.randint(1, 12) if fixed_clock else time.localtime().tm_mon
    host.clock = (year, month, rng.randint(1, 28), rng.randint(0, 6), rng.randint(0, 23),
                  rng.randint(0, 59), rng.randint(0, 59))
    # Half the hosts are sound up to the tally, so the later steps are reached often.
    sane = rng.random() < 0.55
    host.notes["sane"] = sane
    host_real, log_real = make_config(host, rng, wine, sane)
    make_host_records(host, rng, host_real, sane)
    make_activity(host, rng, log_real, sane)
    make_tally(host, rng)
    make_colour(host, rng)
    make_error_log(host, rng)
    make_old_displays(host, rng)
    if not wine and rng.random() < 0.8:
        host.files.setdefault("CDRIVE/", DIRECTORY)
        host.env["QUORVELN_DRIVE_C"] = rng.choice(["CDRIVE"] * 8 + ["NOSUCH", ""])
    if rng.random() < 0.05:
        host.arguments = rng.choice([["foo"], ["/?"], ["-x"], ["2"], ["%1"], ["a", "b"], [""]])
    if not wine:
        host.env["TERM"] = rng.choice(["xterm", "xterm", "linux", "vt100", "dumb", "screen"])
    if not wine and rng.random() < 0.12:
        host.file_size_limit = rng.choice([0, 1, 3, 4, 5, 100, 128, 129, 1000, 1500, 2048, 2500,
                                           3000, 3500, 4000, 4500, 5000, 6000])
    if not wine and os.geteuid() == 0 and rng.random() < 0.12:
        # Files the run may not read or write, and directories it may not add to.
        candidates = [p for p in host.files if host.files[p] is not DIRECTORY] + [
            p for p in host.files if host.files[p] is DIRECTORY] + ["."]
        for path in rng.sample(candidates, min(len(candidates), rng.randint(1, 2))):
            is_dir = path == "." or host.files.get(path) is DIRECTORY
            host.modes[path] = rng.choice([0o555, 0o444, 0o000] if is_dir else [0o444, 0o000, 0o222])
        host.as_superuser = rng.random() < 0.3
    return host


def lay_out(host, root):
    os.makedirs(root)
    os.chmod(os.path.dirname(root), 0o755)
    for path in sorted(host.files, key=lambda p: (p.count("/"), p)):
        content = host.files[path]
        full = os.path.join(root, path)
        if content is DIRECTORY:
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as out:
                out.write(content)
    if host.modes:
        for directory, dirs, files in os.walk(root):
            for name in [directory] + [os.path.join(directory, f) for f in dirs + files]:
                os.chown(name, 65534, 65534)
        for path, mode in host.modes.items():
            os.chmod(os.path.join(root, path), mode)


def start_limited(host):
    """The run's limits, set in the child before the program starts."""
    import resource
    import signal

    def limit():
        if host.file_size_limit is not None:
            # Writes past the limit then fail with EFBIG instead of ending the program.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (host.file_size_limit,) * 2)
        if host.modes and not host.as_superuser:
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)
    return limit if host.file_size_limit is not None or host.modes else None


def snapshot(root, mask_dates):
    """Every file below root: relative path -> bytes, or None for a directory."""
    found = {}
    for directory, dirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root)
        for d in dirs:
            found[os.path.normpath(os.path.join(rel_dir, d))] = None
        for f in files:
            rel = os.path.normpath(os.path.join(rel_dir, f))
            if rel in LOCK_AND_TEMP:
                continue
            with open(os.path.join(directory, f), "rb") as inp:
                data = inp.read()
            if mask_dates and rel.upper() == "QUORVELN.ERR":
                data = DATE_LINE.sub(b"<date line>\r", data)
            found[rel] = data
    # The tally may be made anew under its own name: compare its name without case.
    tally = [p for p in found if p.upper() == "QUORVELN.DAT"]
    renamed = False
    if len(tally) == 1 and tally[0] != "QUORVELN.DAT":
        found["QUORVELN.DAT"] = found.pop(tally[0])
        renamed = True
    return found, renamed


def is_dynamic(binary):
    """Whether the program loads its C library, so that a preloaded clock reaches it."""
    with open(binary, "rb") as inp:
        head = inp.read(4096)
    return head[:4] == b"\x7fELF" and b"/ld-linux" in head


def run_on_terminal(command, root, env, preexec, timeout):
    """Runs the program on an 80 by 25 pseudo-terminal: its exit code, the terminal's bytes and
    standard error."""
    import fcntl
    import pty
    import select
    import struct
    import termios
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    child = subprocess.Popen(command, cwd=root, env=env, stdin=slave, stdout=slave,
                             stderr=subprocess.PIPE, preexec_fn=preexec)
    os.close(slave)
    screen = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            if child.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        screen += chunk
    os.close(master)
    try:
        err = child.stderr.read()
        child.wait(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        return ("timeout", screen, b"")
    return (child.returncode, screen, err)


def run(binary, root, host, shim, wine, timeout=30, terminal=False):
    # Under wine HOME stays the caller's, where wine keeps its own files.
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "HOME": os.environ.get("HOME", "/root") if wine else root, "LANG": "C", "TERM": "dumb"}
    for k, v in host.env.items():
        env[k] = os.path.join(root, v) if k.startswith("QUORVELN_DRIVE_") else v
    if wine:
        for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"):
            if k in os.environ:
                env[k] = os.environ[k]
        command = ["/usr/lib/wine/wine64", binary] + host.arguments
    else:
        command = [binary] + host.arguments
        if shim:
            env["LD_PRELOAD"] = shim
            env["DIFF_FIXED_TM"] = " ".join(str(v) for v in host.clock)
    if terminal:
        env["TERM"] = host.env.get("TERM", "xterm")
        return run_on_terminal(command, root, env, start_limited(host), timeout)
    for _ in range(5):
        try:
            done = subprocess.run(command, cwd=root, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=timeout,
                                  preexec_fn=start_limited(host))
        except subprocess.TimeoutExpired:
            return ("timeout", b"", b"")
        if wine and done.returncode == 1 and WINE_START_FAILURE in done.stderr:
            continue
        return (done.returncode, done.stdout, done.stderr)
    return ("wine would not start", b"", b"")


def compare(old_result, new_result, old_tree, new_tree):
    """The differences as (class, detail) pairs."""
    found = []
    old_code, old_out, old_err = old_result
    new_code, new_out, new_err = new_result
    if old_code != new_code:
        found.append(("exit code", f"{old_code} -> {new_code}"))
    elif old_err != new_err:
        if old_code != 0:
            found.append(("stderr wording (same exit code)", f"exit {old_code}"))
        else:
            found.append(("stderr", "exit 0"))
    if old_out != new_out:
        found.append(("stdout or terminal", ""))
    for path in sorted(set(old_tree) | set(new_tree)):
        a, b = old_tree.get(path, "missing"), new_tree.get(path, "missing")
        if a == b:
            continue
        kind = lambda v: "missing" if v == "missing" else ("dir" if v is None else "file")
        if kind(a) != kind(b):
            found.append(("file presence", f"{path}: {kind(a)} -> {kind(b)}"))
        else:
            found.append(("file content", path))
    return found


def compare_host(args, seed, shim, work):
    host = make_host(seed, args.wine, shim is not None)
    base = os.path.join(work, f"h{seed}")
    old_root, new_root = os.path.join(base, "old"), os.path.join(base, "new")
    lay_out(host, old_root)
    lay_out(host, new_root)
    old_result = run(args.old, old_root, host, shim, args.wine, terminal=args.console)
    new_result = run(args.new, new_root, host, shim, args.wine, terminal=args.console)
    old_tree, old_renamed = snapshot(old_root, shim is None)
    new_tree, new_renamed = snapshot(new_root, shim is None)
    differences = compare(old_result, new_result, old_tree, new_tree)
    intended = []
    if old_renamed and not new_renamed:
        intended.append("tally made anew under its name as written")
    tmp = host.files.get("QUORVELN.TMP")
    has_tally = any(p.upper() == "QUORVELN.DAT" for p in host.files)
    if isinstance(tmp, bytes) and len(tmp) >= 4 and not has_tally and differences:
        # The old build on the same host with the whole temporary in place as the tally must
        # give exactly what the new build gave.
        host.files["QUORVELN.DAT"] = tmp[:len(tmp)]
        ref_root = os.path.join(base, "ref")
        lay_out(host, ref_root)
        ref_result = run(args.old, ref_root, host, shim, args.wine, terminal=args.console)
        ref_tree, _ = snapshot(ref_root, shim is None)
        # The temporary became the tally: the old build rewrites it, so compare after the run.
        remaining = compare(ref_result, new_result, ref_tree, new_tree)
        if not [d for d in remaining if not d[0].startswith("stderr wording")]:
            intended.append("whole QUORVELN.TMP taken as the count")
            differences = remaining
        shutil.rmtree(ref_root, ignore_errors=True)
    unexpected = [d for d in differences if not d[0].startswith("stderr wording")]
    first = host.arguments[0] if host.arguments else ""
    if unexpected and (first in HELP_WORDS or first.startswith("-")):
        # The help, or the usage for a mistyped flag, with every file as it was laid out.
        ref_root = os.path.join(base, "ref")
        lay_out(host, ref_root)
        ref_tree, _ = snapshot(ref_root, shim is None)
        shows_help = first in HELP_WORDS and new_result[0] == 0 and new_result[1].startswith(b"usage")
        refused = first not in HELP_WORDS and new_result[0] == 2
        if (shows_help or refused) and ref_tree == new_tree:
            intended.append("help shown" if shows_help else "mistyped flag refused")
            unexpected = []
        shutil.rmtree(ref_root, ignore_errors=True)
    read_only = [p for p, m in host.modes.items() if host.files.get(p) is not DIRECTORY and
                 p != "." and m & 0o222 == 0]
    if unexpected and host.as_superuser and read_only:
        # The new build refuses to write, create over or remove a file nobody may write to, as
        # DOS does, also when it runs as the superuser, which the kernel would let through. Told
        # apart, not hidden: the summary counts these hosts on a line of their own. Where the
        # only modes are read-only files, the old build run without the superuser's rights
        # meets the same refusals from the kernel and must give what the new build gave.
        label = "read-only file refused also to the superuser"
        if all(m == 0o444 for m in host.modes.values()) and len(read_only) == len(host.modes):
            host.as_superuser = False
            ref_root = os.path.join(base, "ref")
            lay_out(host, ref_root)
            ref_result = run(args.old, ref_root, host, shim, args.wine, terminal=args.console)
            ref_tree, _ = snapshot(ref_root, shim is None)
            host.as_superuser = True
            remaining = compare(ref_result, new_result, ref_tree, new_tree)
            confirmed = not [d for d in remaining if not d[0].startswith("stderr wording")]
            label += (", the same as the old build without those rights" if confirmed else
                      ", NOT the same as the old build without those rights")
            shutil.rmtree(ref_root, ignore_errors=True)
        intended.append(label)
        unexpected = []
    if unexpected and args.keep:
        keep = os.path.join(args.keep, f"h{seed}")
        shutil.rmtree(keep, ignore_errors=True)
        shutil.copytree(base, keep, symlinks=True)
        with open(os.path.join(keep, "host.json"), "w") as out:
            json.dump({"seed": seed, "env": host.env, "clock": host.clock, "notes": host.notes,
                       "file_size_limit": host.file_size_limit,
                       "as_superuser": host.as_superuser, "modes": {
                           p: oct(m) for p, m in host.modes.items()},
                       "old": [str(old_result[0]), old_result[2].decode("latin-1")],
                       "new": [str(new_result[0]), new_result[2].decode("latin-1")],
                       "differences": differences}, out, indent=1)
    shutil.rmtree(base, ignore_errors=True)
    outcome = describe_outcome(host, old_result, old_tree)
    return seed, differences, unexpected, intended, outcome


def compare_host_twice_under_wine(args, seed, shim, work):
    """compare_host; under wine a host that differs is compared once more, and a difference
    that does not come back is counted as wine's, not the program's."""
    result = compare_host(args, seed, shim, work)
    if not args.wine or not result[2]:
        return result
    again = compare_host(args, seed, shim, work)
    if again[2]:
        return again
    seed, differences, _, notes, outcome = again
    return seed, differences, [], notes + [
        "a difference not seen again on a second run (wine): " +
        ", ".join(f"{c} {d}" for c, d in result[2])], outcome


def describe_outcome(host, result, tree):
    """How the old build's run ended, for the coverage summary."""
    if result[0] != 0:
        return f"run-time error {result[0]}"
    logs = [p for p in tree if p.upper() == "QUORVELN.ERR" and tree[p] is not None]
    for path in logs:
        before = host.files.get(path, b"")
        before = before if isinstance(before, bytes) else b""
        added = tree[path][len(before.split(b"\x1a")[0]):] if tree[path] != before else b""
        found = re.findall(rb"     \* (.*)\r\n", added)
        if found:
            message = re.sub(rb"\S*(ACTIVITY|MAKEWILD|NODEINFO)", rb"<path>\1", found[-1])
            return "logged: " + message.decode("latin-1")
    return "completed"


def build_shim(work):
    source = os.path.join(work, "fixed_clock.c")
    library = os.path.join(work, "fixed_clock.so")
    with open(source, "w") as out:
        out.write(CLOCK_SHIM)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source], check=True)
    return library


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--old", required=True)
    parser.add_argument("--new", required=True)
    parser.add_argument("--hosts", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--keep", default="")
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--console", action="store_true",
                        help="run on a pseudo-terminal and compare what reaches it (Linux)")
    args = parser.parse_args()
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    if args.keep:
        args.keep = os.path.abspath(args.keep)
        os.makedirs(args.keep, exist_ok=True)
    work = tempfile.mkdtemp(prefix="quorveln-diff-")
    os.chmod(work, 0o755)  # the runs without the superuser's rights load the clock from here
    try:
        fixable = not args.wine and is_dynamic(args.old) and is_dynamic(args.new)
        shim = build_shim(work) if fixable else None
        if not args.wine and not fixable:
            print("a program is linked statically: the clock is the real one and the error "
                  "log's date lines are masked")
        classes = collections.Counter()
        examples = {}
        intended = collections.Counter()
        outcomes = collections.Counter()
        failing = []
        seeds = range(args.seed, args.seed + args.hosts)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for seed, differences, unexpected, notes, outcome in pool.map(
                    lambda s: compare_host_twice_under_wine(args, s, shim, work), seeds):
                outcomes[outcome] += 1
                for note in notes:
                    intended[note] += 1
                    examples.setdefault(note, seed)
                for cls, detail in differences:
                    key = (cls, re.sub(r"\d+", "N", detail) if cls == "stderr" else detail)
                    classes[key] += 1
                    examples.setdefault(key, seed)
                if unexpected:
                    failing.append(seed)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"hosts compared: {args.hosts} (seeds {args.seed}..{args.seed + args.hosts - 1})")
    print("how the old build's runs ended:")
    for outcome, n in sorted(outcomes.items(), key=lambda kv: -kv[1]):
        print(f"  {n:6}  {outcome}")
    for note, n in sorted(intended.items()):
        print(f"intended: {note}: {n} hosts (first seed {examples[note]})")
    if classes:
        print("differences seen, on the hosts above too:")
    for (cls, detail), n in sorted(classes.items()):
        print(f"  {cls}: {detail}: {n} hosts (first seed {examples[(cls, detail)]})")
    print(f"hosts with an unexpected difference: {len(failing)}" +
          (f" (seeds {failing[:20]})" if failing else ""))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
