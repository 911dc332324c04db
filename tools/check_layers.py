#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder that the README's map of src/ does not allow.

The map is the table under "## The code" in README.md: one row a folder, its last column the
folders its code may include. A folder may always include itself; its test files (*_test.cc)
may also include testing/ and what testing/ may. Prints every forbidden include as file:line and
exits 1 when there is one.

    python3 tools/check_layers.py [ROOT]
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/')


def read_map(readme):
    """Folder -> the set of folders it may include, from the table under '## The code'."""
    allowed = {}
    in_section = False
    with open(readme, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                in_section = line.strip() == "## The code"
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not in_section or not line.startswith("|") or len(cells) < 3:
                continue
            folder = cells[0].strip("`/ ")
            if folder in ("folder", "") or set(folder) <= set("-: "):
                continue
            below = cells[-1]
            allowed[folder] = set() if below in ("", "nothing") else {
                name.strip("`/ ") for name in below.split(",")}
    return allowed


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    allowed = read_map(os.path.join(root, "README.md"))
    if not allowed:
        sys.exit("check_layers: README.md has no map of src/ under '## The code'")
    src = os.path.join(root, "src")
    faults = []
    for folder in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, folder)):
            continue
        if folder not in allowed:
            faults.append(f"src/{folder}/: a folder the map does not name")
            continue
        for directory, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                if not name.endswith((".cc", ".h")):
                    continue
                test = name.endswith("_test.cc") or folder == "testing"
                may = {folder} | allowed[folder]
                if test:
                    may |= {"testing"} | allowed.get("testing", set())
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) not in may:
                            rel = os.path.relpath(path, root)
                            faults.append(f"{rel}:{number}: includes {match.group(1)}/, which "
                                          f"src/{folder}/ may not")
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
