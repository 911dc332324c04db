"""The console screens a run must leave in video memory, built cell by cell from the screen
layouts: where each text stands and in which colours. Nothing here asks the program.

A screen is a bytearray of 80 x 25 cells, each its CP437 character then its attribute
(background colour times 16 plus foreground colour).
"""

from dosbox_harness import SCREEN_COLUMNS, SCREEN_ROWS

# The attribute in force when a DOS program starts: light grey on black. The run clears the
# screen in it first, and again at its normal end.
NORMAL = 0x07

TOP_LEFT, DOUBLE, TOP_RIGHT = 0xD5, 0xCD, 0xB8
SIDE, BOTTOM_LEFT, BOTTOM_RIGHT = 0xB3, 0xD4, 0xBE

BLACK, BLUE, RED, MAGENTA, LIGHT_GREY, DARK_GREY, YELLOW = 0, 1, 4, 5, 7, 8, 14

TITLE = "Quorvelian v1.20"
CREDIT = "Copyright (c) 2026, Harrow Lane Software"  # 40 characters


def attribute(foreground, background):
    return background * 16 + foreground


def blank_screen(attr=NORMAL):
    return bytearray(bytes([ord(" "), attr]) * (SCREEN_COLUMNS * SCREEN_ROWS))


def put(screen, column, row, text, attr):
    """Writes text (str in CP437 or bytes) from column, row (counted from 1) in attr."""
    data = text.encode("cp437") if isinstance(text, str) else bytes(text)
    for i, ch in enumerate(data):
        at = ((row - 1) * SCREEN_COLUMNS + column - 1 + i) * 2
        screen[at] = ch
        screen[at + 1] = attr


def frame_rows(left, top, inner_width, inner_rows):
    """The rows of a frame as (column, row, bytes)."""
    rows = [(left, top, bytes([TOP_LEFT]) + bytes([DOUBLE]) * inner_width + bytes([TOP_RIGHT]))]
    for row in range(top + 1, top + 1 + inner_rows):
        rows.append((left, row, bytes([SIDE]) + b" " * inner_width + bytes([SIDE])))
    rows.append((left, top + 1 + inner_rows,
                 bytes([BOTTOM_LEFT]) + bytes([DOUBLE]) * inner_width + bytes([BOTTOM_RIGHT])))
    return rows


def draw_banner(screen):
    """The banner: a frame of inner width 42 from column 19 over rows 1 to 4 in dark grey on
    blue; the title centred on row 2 (columns 33 to 48) and the credit line on row 3 (21 to
    60) in yellow on blue."""
    for column, row, text in frame_rows(19, 1, 42, 2):
        put(screen, column, row, text, attribute(DARK_GREY, BLUE))
    put(screen, 33, 2, TITLE, attribute(YELLOW, BLUE))
    put(screen, 21, 3, CREDIT, attribute(YELLOW, BLUE))


def right_justified(value, width):
    return str(value).rjust(width)


def draw_summary(screen, period_name, totals, period):
    """The summary box over columns 22 to 59, rows 7 to 16, every cell on light grey.
    `totals` are calls, users, files, messages; `period` calls, messages, downloads, uploads,
    shown in the order calls, messages, uploads, downloads."""
    for column, row, text in frame_rows(22, 7, 36, 8):
        put(screen, column, row, text, attribute(BLUE, LIGHT_GREY))
    put(screen, 32, 8, "System Statistics", attribute(RED, LIGHT_GREY))
    put(screen, 24, 10, "Total", attribute(DARK_GREY, LIGHT_GREY))
    put(screen, 44, 10, "Quick" if period_name == "NONE" else period_name,
        attribute(DARK_GREY, LIGHT_GREY))
    labels = ["Calls :             Calls :", "Users :             Msgs  :",
              "Files :             U/L's :", "Msgs  :             D/L's :"]
    calls, msgs, downloads, uploads = period
    shown_period = [calls, msgs, uploads, downloads]
    for i, label in enumerate(labels):
        put(screen, 24, 12 + i, label, attribute(MAGENTA, LIGHT_GREY))
        put(screen, 32, 12 + i, right_justified(totals[i], 7), attribute(BLACK, LIGHT_GREY))
        put(screen, 53, 12 + i, right_justified(shown_period[i], 5), attribute(BLACK, LIGHT_GREY))


def both_screens(period_name, totals, period):
    """What a run that ends after the summary leaves standing: the screen cleared in the
    normal attribute, the banner, the summary."""
    screen = blank_screen()
    draw_banner(screen)
    draw_summary(screen, period_name, totals, period)
    return screen


def screen_differences(actual, expected, limit=12):
    """Text naming the first cells that differ, or "" when the screens are equal."""
    if actual is None:
        return "no screen was copied"
    if len(actual) != len(expected):
        return f"the screen copy holds {len(actual)} bytes, not {len(expected)}"
    lines = []
    for index in range(0, len(expected), 2):
        if actual[index:index + 2] != expected[index:index + 2]:
            row, column = divmod(index // 2, SCREEN_COLUMNS)
            lines.append(f"column {column + 1}, row {row + 1}: "
                         f"{actual[index]:02X}/{actual[index + 1]:02X}, "
                         f"want {expected[index]:02X}/{expected[index + 1]:02X}")
            if len(lines) == limit:
                lines.append("...")
                break
    return "\n".join(lines)
