"""Writes a minimal Excel 97 workbook (one empty sheet named after the workbook) for the macro
workbooks MACRO.XLS and MACRO1.XLS of the system store. The routines behind their macros live in
calc_macros.py; the workbook itself only carries the parameter and progress cells.

    python3 make_macro_workbook.py OUT.XLS SHEETNAME
"""

import struct
import sys

SECTOR = 512
END_OF_CHAIN = 0xFFFFFFFE
FREE = 0xFFFFFFFF
FAT_SECTOR = 0xFFFFFFFD
NO_STREAM = 0xFFFFFFFF
STREAM_MIN = 4096  # streams below this size would go to the mini stream; ours is padded to it


def record(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def bof(substream):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, substream, 0x0DBB, 0x07CC, 0, 0x06))


def font(name):
    encoded = name.encode("latin-1")
    data = struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0)
    return record(0x0031, data + struct.pack("<BB", len(encoded), 0) + encoded)


def xf(style):
    # font 0, format 0, a style record or a cell record with the parent style 0
    kind = 0xFFF5 if style else 0x0001
    return record(0x00E0, struct.pack("<HHHBBBBIIH", 0, 0, kind, 0x20, 0, 0, 0, 0, 0, 0x20C0))


def workbook_stream(sheet):
    name = sheet.encode("latin-1")
    globals_head = bof(0x0005) + record(0x0042, struct.pack("<H", 1200))
    globals_head += record(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x3000, 0x2000, 0x38, 0, 0, 1, 0x258))
    for _ in range(4):
        globals_head += font("Arial")
    for _ in range(15):
        globals_head += xf(True)
    globals_head += xf(False)
    globals_head += record(0x0293, struct.pack("<HBB", 0x8000, 0, 0xFF))  # the Normal style
    boundsheet_size = 4 + 8 + len(name)
    sheet_at = len(globals_head) + boundsheet_size + 4  # after the sheet entry and EOF
    stream = globals_head
    stream += record(0x0085, struct.pack("<IBBBB", sheet_at, 0, 0, len(name), 0) + name)
    stream += record(0x000A)
    stream += bof(0x0010)
    stream += record(0x0200, struct.pack("<IIHHH", 0, 0, 0, 0, 0))
    stream += record(0x023E, struct.pack("<HHHHHHHI", 0x06B6, 0, 0, 0x40, 0, 0, 0, 0))
    stream += record(0x000A)
    return stream


def directory_entry(name, kind, start, size, child=NO_STREAM):
    encoded = (name + "\0").encode("utf-16-le") if name else b""
    entry = encoded.ljust(64, b"\0")
    entry += struct.pack("<HBB", len(encoded), kind, 1)
    entry += struct.pack("<III", NO_STREAM, NO_STREAM, child)
    entry += b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16
    entry += struct.pack("<IQ", start, size)
    return entry


def compound_file(stream):
    size = max(len(stream), STREAM_MIN)
    stream = stream.ljust(size, b"\0")
    sectors = (size + SECTOR - 1) // SECTOR
    stream = stream.ljust(sectors * SECTOR, b"\0")
    # sector 0 the allocation table, 1 the directory, 2.. the workbook stream
    fat = [FAT_SECTOR, END_OF_CHAIN]
    for i in range(sectors):
        fat.append(2 + i + 1 if i + 1 < sectors else END_OF_CHAIN)
    fat += [FREE] * (SECTOR // 4 - len(fat))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, 1, 1, 0, STREAM_MIN, END_OF_CHAIN, 0, END_OF_CHAIN, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", FREE) * 108
    directory = directory_entry("Root Entry", 5, END_OF_CHAIN, 0, child=1)
    directory += directory_entry("Workbook", 2, 2, size)
    directory += directory_entry("", 0, FREE, 0) * 2
    return header + struct.pack("<%dI" % len(fat), *fat) + directory + stream


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: make_macro_workbook.py OUT.XLS SHEETNAME\n")
        return 2
    with open(sys.argv[1], "wb") as f:
        f.write(compound_file(workbook_stream(sys.argv[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
