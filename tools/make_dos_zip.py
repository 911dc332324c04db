#!/usr/bin/env python3
"""Writes the DOS distribution, the ZIP a sysop puts in a file area.

    make_dos_zip.py OUTPUT.ZIP --programs FILE.EXE... --texts FILE...

The programs go in as they are. The texts (dist/) are kept as UTF-8 with LF line ends, as
every other text of the sources; here they become what DOS reads: code page 437 with CR LF
line ends. A character that code page 437 has not, or a name that is not 8.3 in capitals,
fails the build. The entries carry DOS attributes and, for builds that compare alike, one
time: SOURCE_DATE_EPOCH when it is set, else that of the newest input.
"""

import argparse
import os
import re
import sys
import time
import zipfile

DOS_NAME = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")
DOS_ARCHIVE_ATTRIBUTE = 0x20
MADE_ON_DOS = 0


def dos_text(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    if "\r" in text:
        sys.exit(f"{path}: keep the source with LF line ends; CR LF is made here")
    try:
        return text.replace("\n", "\r\n").encode("cp437")
    except UnicodeEncodeError as error:
        sys.exit(f"{path}: {error.object[error.start]!r} is not in code page 437")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def entry_time(paths):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    seconds = int(epoch) if epoch else max(os.path.getmtime(path) for path in paths)
    # ZIP times are local, in two-second steps, from 1980 on.
    return max(time.localtime(seconds)[:6], (1980, 1, 1, 0, 0, 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--programs", nargs="+", required=True)
    parser.add_argument("--texts", nargs="+", required=True)
    args = parser.parse_args()
    entries = [(path, read_bytes(path)) for path in args.programs]
    entries += [(path, dos_text(path)) for path in args.texts]
    when = entry_time(args.programs + args.texts)
    temporary = args.output + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path, data in entries:
            name = os.path.basename(path)
            if not DOS_NAME.match(name):
                sys.exit(f"{path}: {name} is no 8.3 name in capitals")
            info = zipfile.ZipInfo(name, when)
            info.create_system = MADE_ON_DOS
            info.external_attr = DOS_ARCHIVE_ATTRIBUTE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    os.replace(temporary, args.output)
    print(f"{args.output}: {len(entries)} files, {os.path.getsize(args.output)} bytes")


if __name__ == "__main__":
    main()
