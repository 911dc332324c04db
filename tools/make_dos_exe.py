#!/usr/bin/env python3
"""Writes the DOS program's MZ executable from the linked image and reports its sizes.

    make_dos_exe.py IMAGE.BIN SYMBOLS.TXT OUTPUT.EXE

IMAGE.BIN is the flat image (objcopy -O binary): the code from offset 0, then the initialised
data at the next paragraph. SYMBOLS.TXT is `nm` output of the linked program; the layout symbols
of the linker script (dos_program.ld) say where things are. The header needs no relocations:
DOS adds the load segment to CS and SS itself, and the start-up code takes DS from SS.
"""

import struct
import sys

HEADER_PARAGRAPHS = 2  # 32 bytes: the 28 of the header, padded to a paragraph
PAGE = 512
PARAGRAPH = 16


def read_symbols(path):
    symbols = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                symbols[parts[2]] = int(parts[0], 16)
    return symbols


def mz_header(image_size, code_size, data_segment_paragraphs, symbols):
    file_size = HEADER_PARAGRAPHS * PARAGRAPH + image_size
    pages = (file_size + PAGE - 1) // PAGE
    last_page = file_size % PAGE
    code_paragraphs = (code_size + PARAGRAPH - 1) // PARAGRAPH
    image_paragraphs = (image_size + PARAGRAPH - 1) // PARAGRAPH
    # Beyond the image, the rest of the 64 KiB data segment: zeroed data, heap and stack. Asking
    # for that much and no more leaves the rest of memory to the host and to other programs.
    extra = code_paragraphs + data_segment_paragraphs - image_paragraphs
    return struct.pack(
        "<2s13H",
        b"MZ",
        last_page,
        pages,
        0,  # relocations
        HEADER_PARAGRAPHS,
        extra,  # minimum allocation
        extra,  # maximum allocation
        code_paragraphs,  # SS, relative to the load segment
        symbols["__stack_top"],  # SP
        0,  # checksum
        symbols["_start"],  # IP
        0,  # CS, relative to the load segment
        0x1C,  # relocation table offset
        0,  # overlay
    ).ljust(HEADER_PARAGRAPHS * PARAGRAPH, b"\0")


def main():
    image_path, symbols_path, output_path = sys.argv[1:4]
    symbols = read_symbols(symbols_path)
    with open(image_path, "rb") as f:
        image = f.read()
    code_size = symbols["__code_size"]
    segment = symbols["__segment_size"]
    if code_size > segment:
        sys.exit(f"code is {code_size} bytes, more than its {segment}-byte segment")
    data_load = symbols["__data_load"]
    if len(image) < data_load:
        image = image.ljust(data_load, b"\0")
    header = mz_header(len(image), code_size, segment // PARAGRAPH, symbols)
    with open(output_path, "wb") as f:
        f.write(header + image)
    static_data = symbols["__bss_end"]
    heap = symbols["__heap_end"] - symbols["__heap_start"]
    stack = symbols["__stack_top"] - symbols["__stack_bottom"]
    print(
        f"{output_path}: code {code_size} of {segment} bytes; data segment: static data "
        f"{static_data} (initialised {symbols['__data_size']}), heap {heap}, stack {stack}"
    )


if __name__ == "__main__":
    main()
