#!/usr/bin/env python3
"""Builds the golden display pages (*.bbs) beside this script, piece by piece from the line
layouts of the two pages, and checks each against what a caller's screen must show: the screen
pictures of the two reference pages, the fixed frame columns, and the line lengths.

The C++ composers are never consulted: these files are what the composers must reproduce.
Run it from anywhere; it rewrites the .bbs files only when every check passes.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

TOP_LEFT, DOUBLE, TOP_RIGHT, SIDE = "╒", "═", "╕", "│"
SIDE_ON_DOUBLE, LEFT_JOIN, RIGHT_JOIN = "╧", "╞", "╡"
BOTTOM_LEFT, BOTTOM_RIGHT, SINGLE = "╘", "╛", "─"

PRODUCT = "Quorvelian v1.20"
NOTICE = " (c) 2026, written by "
MAKER = "Harrow Lane Software"


class Colors:
    def __init__(self, back="0", frame="C", title="7", heading="9", scale="3", bar="4",
                 bar_text="E", line_end="@03@"):
        self.back, self.frame, self.title, self.heading = back, frame, title, heading
        self.scale, self.bar, self.bar_text, self.line_end = scale, bar, bar_text, line_end

    def code(self, fore):
        return "@" + self.back + fore + "@"

    def bar_code(self):
        return "@" + self.bar + self.bar_text + "@"


# --- cells, written out the way the graph engine leaves a column --------------------------------

def column(colors, width, scale, step, top_row, value):
    """Rows 1..11 of one column. Rows 2..top_row-1 are gridlines labelled (11 - r) * step,
    top_row holds the value, the rows below it are plain bar rows; top_row 12 means no bar."""
    cells = {1: " " * (width - len(scale)) + scale}
    for r in range(2, 12):
        if r < top_row:
            label = str((11 - r) * step)
            cells[r] = colors.code("8") + SINGLE * (width - len(label)) + label
        elif r == top_row:
            cells[r] = colors.bar_code() + " " * (width - len(value)) + value
        else:
            cells[r] = colors.bar_code() + " " * width
    return cells


# --- heading -----------------------------------------------------------------------------------

def cut(text):
    return text[:50]


def pad_heading(name, title):
    name, title = cut(name), cut(title)
    if len(name) % 2 == 0:
        name = cut(name + " ")
    if len(title) % 2 == 0:
        title = cut(title + " ")
    while len(name) < len(title):
        name = cut(" " + name + " ")
    while len(title) < len(name):
        title = cut(" " + title + " ")
    name, title = cut(" " + name + " "), cut(" " + title + " ")
    n = len(name)
    return name, title, (76 - n) // 2, n


def heading_lines(colors, name, title):
    name, title, d, n = pad_heading(name, title)
    frame, end = colors.code(colors.frame), colors.line_end
    lines = [
        "@CLS@@NOPAUSE@" + " " * d + frame + TOP_LEFT + DOUBLE * n + TOP_RIGHT + end,
        " " * d + frame + SIDE + colors.code(colors.title) + name + frame + SIDE + end,
        " " * d + frame + SIDE + colors.code(colors.title) + title + frame + SIDE + end,
    ]
    return lines, d, n


def credit_text(colors):
    maker = ""
    for index, word in enumerate(MAKER.split(" ")):
        rest = word[1:] + (" " if index < 2 else "")
        maker += colors.code("C") + word[0] + colors.code("9") + rest
    return NOTICE + maker


# --- totals page -------------------------------------------------------------------------------

def totals_page(colors, name, grid):
    lines, d, n = heading_lines(colors, name, "System Statistics")
    m = " " * 8
    frame, end = colors.code(colors.frame), colors.line_end
    g8 = colors.code("8")
    lines.append(m + frame + TOP_LEFT + DOUBLE * (d - 9) + SIDE_ON_DOUBLE + DOUBLE * n +
                 SIDE_ON_DOUBLE + DOUBLE * (68 - d - n) + TOP_RIGHT + end)
    lines.append(m + frame + SIDE + colors.code(colors.heading) +
                 "       Calls         Users         Files" + "          Msgs" + frame +
                 "       " + SIDE + end)
    box_top = TOP_LEFT + DOUBLE * 7 + TOP_RIGHT
    lines.append(m + frame + SIDE + ("     " + box_top) * 4 + "     " + SIDE + end)
    row7 = m + frame
    for c in range(1, 5):
        row7 += SIDE + "     " + SIDE + colors.code(colors.scale) + grid[c][1] + frame
    lines.append(row7 + SIDE + "     " + SIDE + end)
    box_bottom = LEFT_JOIN + DOUBLE * 7 + RIGHT_JOIN
    lines.append(m + frame + SIDE + ("     " + box_bottom) * 4 + "     " + SIDE + end)
    for line_number in range(9, 19):
        r = line_number - 7
        text = m + frame + SIDE
        for c in range(1, 5):
            text += g8 + SINGLE * 5 + frame + SIDE + grid[c][r] + frame + SIDE
        lines.append(text + g8 + SINGLE * 5 + frame + SIDE + end)
    lines.append(m + frame + LEFT_JOIN +
                 (DOUBLE * 5 + SIDE_ON_DOUBLE + DOUBLE * 7 + SIDE_ON_DOUBLE) * 4 +
                 DOUBLE * 5 + RIGHT_JOIN + end)
    lines.append(m + frame + SIDE + "  " + colors.code("E") + PRODUCT + credit_text(colors) +
                 frame + " " + SIDE + end)
    lines.append(m + frame + BOTTOM_LEFT + DOUBLE * 61 + BOTTOM_RIGHT + end)
    lines.append("@PAUSE@")
    assert len(lines) == 22
    return lines


# --- period page -------------------------------------------------------------------------------

def period_page(colors, name, title, grid):
    lines, d, n = heading_lines(colors, name, title)
    m = " " * 6
    frame, end = colors.code(colors.frame), colors.line_end
    heading = colors.code(colors.heading)
    g8 = colors.code("8")
    lines.append(m + frame + TOP_LEFT + DOUBLE * (d - 7) + SIDE_ON_DOUBLE + DOUBLE * n +
                 SIDE_ON_DOUBLE + DOUBLE * (70 - d - n) + TOP_RIGHT + end)
    lines.append(m + frame + SIDE + heading + " " * 52 + "New users" + frame + "    " + SIDE +
                 end)
    lines.append(m + frame + SIDE + heading +
                 "      Calls        Msgs        U/Ls        D/Ls     this month" + frame +
                 "   " + SIDE + end)
    box_top = TOP_LEFT + DOUBLE * 5 + TOP_RIGHT
    lines.append(m + frame + SIDE + ("     " + box_top) * 5 + "     " + SIDE + end)
    row8 = m + frame
    for c in range(1, 6):
        row8 += SIDE + "     " + SIDE + colors.code(colors.scale) + grid[c][1] + frame
    lines.append(row8 + SIDE + "     " + SIDE + end)
    box_bottom = LEFT_JOIN + DOUBLE * 5 + RIGHT_JOIN
    lines.append(m + frame + SIDE + ("     " + box_bottom) * 5 + "     " + SIDE + end)
    for line_number in range(10, 20):
        r = line_number - 8
        text = m + frame + SIDE
        for c in range(1, 6):
            text += g8 + SINGLE * 5 + frame + SIDE + grid[c][r] + frame + SIDE
        lines.append(text + g8 + SINGLE * 5 + frame + SIDE + end)
    lines.append(m + frame + LEFT_JOIN + (DOUBLE * 5 + SIDE_ON_DOUBLE) * 10 + DOUBLE * 5 +
                 RIGHT_JOIN + end)
    lines.append(m + frame + SIDE + "   " + colors.code("E") + PRODUCT + credit_text(colors) +
                 frame + "    " + SIDE + end)
    lines.append(m + frame + BOTTOM_LEFT + DOUBLE * 65 + BOTTOM_RIGHT + end)
    lines.append("@PAUSE@")
    assert len(lines) == 23
    return lines


# --- checks ------------------------------------------------------------------------------------

def screen(line):
    return re.sub(r"@CLS@|@NOPAUSE@|@PAUSE@|@[0-9A-Za-z]{2}@", "", line)


def check_picture(lines, picture):
    credit = PRODUCT + NOTICE + MAKER
    dots = PRODUCT + "." * 42
    shown = [screen(line).rstrip() for line in lines]
    expected = [row.replace(dots, credit).rstrip() for row in picture.strip("\n").split("\n")]
    expected = expected[1:]  # the ruler
    for i, (got, want) in enumerate(zip(shown, expected), start=1):
        assert got == want, f"line {i}:\n got  {got!r}\n want {want!r}"
    assert len(shown) == len(expected) + 1 and shown[-1] == ""


def check_frame(lines, first_frame_line, left, right, wide_scale_line=None):
    """Every frame line has its sides or corners at the frame's columns."""
    for i, line in enumerate(lines[first_frame_line - 1:-1], start=first_frame_line):
        text = screen(line)
        want_right = right + 1 if i == wide_scale_line else right
        assert len(text) == want_right, f"line {i} ends in column {len(text)}"
        assert text[left - 1] in TOP_LEFT + SIDE + LEFT_JOIN + BOTTOM_LEFT, f"line {i}"
        assert text[-1] in TOP_RIGHT + SIDE + RIGHT_JOIN + BOTTOM_RIGHT, f"line {i}"


def check_heading_box(lines, d, n):
    for i in range(3):
        text = screen(lines[i])
        assert text[d] in TOP_LEFT + SIDE and len(text) == d + n + 2, f"heading line {i + 1}"
    frame_top = screen(lines[3])
    assert frame_top[d] == SIDE_ON_DOUBLE and frame_top[d + n + 1] == SIDE_ON_DOUBLE


def write(name, lines):
    data = b"".join(line.encode("cp437") + b"\r\n" for line in lines)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


TOTALS_PICTURE = """
....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+
                            ╒═══════════════════╕
                            │     THE BOARD     │
                            │ System Statistics │
        ╒═══════════════════╧═══════════════════╧═════════════════════╕
        │       Calls         Users         Files          Msgs       │
        │     ╒═══════╕     ╒═══════╕     ╒═══════╕     ╒═══════╕     │
        │     │  13000│     │     50│     │    300│     │     10│     │
        │     ╞═══════╡     ╞═══════╡     ╞═══════╡     ╞═══════╡     │
        │─────│────900│─────│──────9│─────│─────90│─────│──────9│─────│
        │─────│────800│─────│──────8│─────│─────80│─────│──────8│─────│
        │─────│────700│─────│──────7│─────│─────70│─────│──────7│─────│
        │─────│────600│─────│──────6│─────│─────60│─────│──────6│─────│
        │─────│────500│─────│──────5│─────│    250│─────│      5│─────│
        │─────│────400│─────│──────4│─────│       │─────│       │─────│
        │─────│  12345│─────│──────3│─────│       │─────│       │─────│
        │─────│       │─────│     42│─────│       │─────│       │─────│
        │─────│       │─────│       │─────│       │─────│       │─────│
        │─────│       │─────│       │─────│       │─────│       │─────│
        ╞═════╧═══════╧═════╧═══════╧═════╧═══════╧═════╧═══════╧═════╡
        │  Quorvelian v1.20.......................................... │
        ╘═════════════════════════════════════════════════════════════╛
"""

PERIOD_PICTURE = """
....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+
                            ╒═══════════════════╕
                            │     THE BOARD     │
                            │ Daily statistics  │
      ╒═════════════════════╧═══════════════════╧═══════════════════════╕
      │                                                    New users    │
      │      Calls        Msgs        U/Ls        D/Ls     this month   │
      │     ╒═════╕     ╒═════╕     ╒═════╕     ╒═════╕     ╒═════╕     │
      │     │  300│     │   50│     │   10│     │   10│     │   10│     │
      │     ╞═════╡     ╞═════╡     ╞═════╡     ╞═════╡     ╞═════╡     │
      │─────│───90│─────│────9│─────│────9│─────│────9│─────│────9│─────│
      │─────│───80│─────│────8│─────│────8│─────│────8│─────│────8│─────│
      │─────│───70│─────│────7│─────│────7│─────│────7│─────│    7│─────│
      │─────│───60│─────│────6│─────│────6│─────│────6│─────│     │─────│
      │─────│  250│─────│────5│─────│    5│─────│────5│─────│     │─────│
      │─────│     │─────│────4│─────│     │─────│────4│─────│     │─────│
      │─────│     │─────│────3│─────│     │─────│────3│─────│     │─────│
      │─────│     │─────│   42│─────│     │─────│────2│─────│     │─────│
      │─────│     │─────│     │─────│     │─────│────1│─────│     │─────│
      │─────│     │─────│     │─────│     │─────│────0│─────│     │─────│
      ╞═════╧═════╧═════╧═════╧═════╧═════╧═════╧═════╧═════╧═════╧═════╡
      │   Quorvelian v1.20..........................................    │
      ╘═════════════════════════════════════════════════════════════════╛
"""

LINE_13 = ("        @0C@│@08@─────@0C@│@08@────500@0C@│@08@─────@0C@│@08@──────5@0C@│@08@─────"
           "@0C@│@4E@    250@0C@│@08@─────@0C@│@4E@      5@0C@│@08@─────@0C@│@03@")

NO_BAR = 12


def main():
    default = Colors()
    assert len(NOTICE + MAKER) == 42

    # 1. The reference totals page: 12345 calls, 42 users, 250 files, 5 messages.
    grid = {
        1: column(default, 7, "13000", 100, 8, "12345"),
        2: column(default, 7, "50", 1, 9, "42"),
        3: column(default, 7, "300", 10, 6, "250"),
        4: column(default, 7, "10", 1, 6, "5"),
    }
    totals = totals_page(default, "THE BOARD", grid)
    assert totals[12] == LINE_13 and len(LINE_13) == 151
    assert len(totals[3]) == 79
    assert [len(x) for x in totals[:3]] == [71, 65, 65]
    check_picture(totals, TOTALS_PICTURE)
    check_frame(totals, 4, 9, 71)
    check_heading_box(totals, 28, 19)

    # 2. The reference period page: 250 calls, 42 msgs, 5 uploads, 0 downloads, 7 new users.
    grid = {
        1: column(default, 5, "300", 10, 6, "250"),
        2: column(default, 5, "50", 1, 9, "42"),
        3: column(default, 5, "10", 1, 6, "5"),
        4: column(default, 5, "10", 1, NO_BAR, ""),
        5: column(default, 5, "10", 1, 4, "7"),
    }
    period = period_page(default, "THE BOARD", "Daily statistics", grid)
    assert len(period[3]) == 81
    assert all(len(period[i]) == 169 for i in range(9, 19))
    check_picture(period, PERIOD_PICTURE)
    check_frame(period, 4, 7, 73)
    check_heading_box(period, 28, 19)

    # 3. A board name of 50 characters, in the colours of a colour file: the name's last
    #    character falls to the capacity of 50. 0 calls (no bar), 7 users, 1000 files (one-row
    #    bar), 99999 messages (full bar, the scale cell "100000" after one space).
    long_name = "THE LONGEST BOARD NAME ON THE NORTHERN DIAL-UP NET"
    assert len(long_name) == 50
    night = Colors(back="1", frame="F", title="D", heading="B", scale="A", bar="2", bar_text="F")
    grid = {
        1: column(night, 7, "10", 1, NO_BAR, ""),
        2: column(night, 7, "10", 1, 4, "7"),
        3: column(night, 7, "2000", 100, 11, "1000"),
        4: column(night, 7, "100000", 1000, 2, "99999"),
    }
    long_totals = totals_page(night, long_name, grid)
    assert "@0" not in "".join(long_totals[:-1]).replace("@03@", "")
    assert screen(long_totals[1]) == " " * 13 + SIDE + " " + long_name[:49] + SIDE
    assert screen(long_totals[2]) == " " * 13 + SIDE + " " * 18 + "System Statistics" + " " * 15 + SIDE
    assert screen(long_totals[3]) == (" " * 8 + TOP_LEFT + DOUBLE * 4 + SIDE_ON_DOUBLE +
                                      DOUBLE * 50 + SIDE_ON_DOUBLE + DOUBLE * 5 + TOP_RIGHT)
    assert len(long_totals[0]) == 87
    check_frame(long_totals, 4, 9, 71)
    check_heading_box(long_totals, 13, 50)

    # 4. 9,950,000 calls: the scale cell 10000000 is one column wider than the column, and the
    #    scale line with it. 123456 users, 12345 files, 42 messages.
    grid = {
        1: column(default, 7, "10000000", 1000, 6, "9950000"),
        2: column(default, 7, "200000", 1000, 9, "123456"),
        3: column(default, 7, "13000", 100, 8, "12345"),
        4: column(default, 7, "50", 1, 9, "42"),
    }
    wide_totals = totals_page(default, "THE BOARD", grid)
    assert screen(wide_totals[6]).endswith("│10000000│     │ 200000│     │  13000│     │     50│     │")
    check_frame(wide_totals, 4, 9, 71, wide_scale_line=7)

    # 5. The period page in the colours of a colour file, under the shortest title: an empty
    #    period name. 65535 calls, 0 msgs, 9 uploads, 10 downloads, 100 new users.
    custom = Colors(back="1", frame="B", title="F", heading="A", scale="2", bar="5", bar_text="F")
    grid = {
        1: column(custom, 5, "66000", 100, 6, "65535"),
        2: column(custom, 5, "10", 1, NO_BAR, ""),
        3: column(custom, 5, "10", 1, 2, "9"),
        4: column(custom, 5, "20", 1, 11, "10"),
        5: column(custom, 5, "200", 10, 11, "100"),
    }
    custom_period = period_page(custom, "NODE ONE", " statistics", grid)
    assert screen(custom_period[3]) == (" " * 6 + TOP_LEFT + DOUBLE * 24 + SIDE_ON_DOUBLE +
                                        DOUBLE * 13 + SIDE_ON_DOUBLE + DOUBLE * 26 + TOP_RIGHT)
    assert "@0" not in "".join(custom_period[:-1]).replace("@03@", "")
    check_frame(custom_period, 4, 7, 73)
    check_heading_box(custom_period, 31, 13)

    write("totals_the_board.bbs", totals)
    write("period_daily.bbs", period)
    write("totals_long_name.bbs", long_totals)
    write("totals_wide_scale.bbs", wide_totals)
    write("period_custom_colors.bbs", custom_period)
    return 0


if __name__ == "__main__":
    sys.exit(main())
