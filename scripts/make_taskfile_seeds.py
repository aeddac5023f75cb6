#!/usr/bin/env python3
"""Writes the large seeds of the task-file fuzzer into fuzz/corpus/taskfile_fuzzer.

The small seeds there were written by hand; these are too long for that. They hold texts whose
lengths take the 32-bit prefix form, 8-bit and 16-bit, and fields that straddle the 64 KiB edges
of the archive's file buffer and of the pieces a 16-bit text is converted in. All stay below the
fuzzer's maximum input of 200,000 bytes. Run from the repository's root:

    python3 scripts/make_taskfile_seeds.py
"""
import os
import struct

BUFFER = 64 * 1024
OUT = os.path.join("fuzz", "corpus", "taskfile_fuzzer")

TIME = struct.pack("<Iq", 0x8000000A, 1700000000)
OLD_TIME = struct.pack("<i", 1700000000)


def prefix(n):
    """The length prefix of an 8-bit text, in the shortest form, as a save writes it."""
    if n < 0xFF:
        return struct.pack("<B", n)
    if n < 0xFFFE:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff\xff" + struct.pack("<I", n)


def wide(units):
    """A 16-bit text of the given code units, its length always in the 32-bit form."""
    return b"\xff\xfe\xff\xff\xff\xff" + struct.pack("<I", len(units)) + b"".join(
        struct.pack("<H", u) for u in units)


def record(text_field, item_time=TIME):
    return text_field + item_time + struct.pack("<iii", 1, 0, 0) + TIME


def table(records):
    return struct.pack("<i", len(records)) + b"".join(records)


def narrow(n, fill=b"n"):
    return prefix(n) + fill * n


def with_field_at(offset, field_start):
    """A first record whose text is just long enough that byte field_start of the record after
    it lies at offset in the file."""
    for size in range(offset - 5000, offset):
        first = record(narrow(size))
        if 4 + len(first) + field_start == offset:
            return first
    raise ValueError("no text size fits")


def main():
    seeds = {}
    # 65534 is the first length in the 32-bit form, 65535 the one after.
    seeds["text-65534.qndlst"] = table([record(narrow(65534))])
    seeds["text-65535.qndlst"] = table([record(narrow(65535)), record(narrow(3))])
    # The second record's length prefix (FF FFFF ...) starts one byte before the buffer edge.
    seeds["prefix-on-buffer-edge.qndlst"] = table(
        [with_field_at(BUFFER - 1, 0), record(narrow(300)), record(narrow(1))])
    # The second record's time marker and its 8 bytes of seconds are split by the buffer edge.
    seeds["time-on-buffer-edge.qndlst"] = table(
        [with_field_at(BUFFER - 2, 2), record(narrow(1)), record(narrow(2), OLD_TIME)])
    # A record that ends exactly on the buffer edge, then a file that ends inside the next text.
    first = with_field_at(BUFFER, 0)
    seeds["cut-after-buffer-edge.qndlst"] = table([first, record(narrow(5))])[:BUFFER + 3]
    # 16-bit text of 70000 units: crosses two buffer edges and four conversion pieces; surrogate
    # pairs straddle the piece edges and a buffer edge, kana and ASCII around them.
    units = [0x3042 if i % 3 else 0x0041 for i in range(70000)]
    for edge in (16384, 32768, 49152, 65536):
        units[edge - 1], units[edge] = 0xD83D, 0xDE00
    # Byte offset of unit k in the file: 4 (count) + 10 (prefix) + 2k; pair across 64 KiB.
    k = (BUFFER - 14) // 2
    units[k - 1], units[k] = 0xD840, 0xDC0B  # 𠀋, not in code page 932
    seeds["wide-text-32-bit-length.qndlst"] = table([record(wide(units)), record(narrow(2))])
    # A lone high surrogate as the very last unit of a long 16-bit text.
    seeds["wide-text-lone-surrogate-end.qndlst"] = table(
        [record(wide([0x30A2] * 20000 + [0xD83D]))])
    # Many records: every field kind meets the buffer edges somewhere.
    seeds["many-records.qndlst"] = table(
        [record(narrow(i % 300, bytes([0x41 + i % 26]))) for i in range(1000)])
    for name, data in seeds.items():
        assert len(data) < 200000, name
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
