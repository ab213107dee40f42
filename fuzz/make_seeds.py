#!/usr/bin/env python3
"""Writes the fuzzer's tiny seed tables into fuzz/seeds (run from anywhere)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def table(version, codepage, fields, records, backlink=b""):
    reclen = 1 + sum(w for _, _, w, _ in fields)
    headerlen = 32 + 32 * len(fields) + 1 + len(backlink)
    h = bytearray(32)
    h[0] = version
    h[1:4] = bytes([124, 3, 1])
    struct.pack_into("<IHH", h, 4, len(records), headerlen, reclen)
    h[29] = codepage
    off = 1
    for name, typ, width, dec in fields:
        d = bytearray(32)
        d[0:len(name)] = name.encode()
        d[11] = ord(typ)
        struct.pack_into("<I", d, 12, off)
        d[16] = width
        d[17] = dec
        h += d
        off += width
    h += b"\r" + backlink
    for r in records:
        assert len(r) == reclen, (r, reclen)
        h += r
    return bytes(h + b"\x1a")


SEEDS = {
    "dbase3.dbf": table(0x03, 0x03, [("NAME", "C", 6, 0), ("PRICE", "N", 7, 2), ("START", "D", 8, 0),
                                     ("OK", "L", 1, 0)],
                        [b" plow    12.5020240301T", b"*disk\xe9 *******        F"]),
    "foxpro2.dbf": table(0xF5, 0x02, [("NAME", "C", 4, 0), ("RATE", "F", 6, 3), ("NOTES", "M", 10, 0)],
                         [b" M\x81l  1.250         1"]),
    "vfp.dbf": table(0x30, 0x03, [("BUDID", "C", 4, 0), ("QTY", "N", 5, 0), ("ID", "I", 4, 0)],
                     [b"    7  120\x01\x00\x00\x00"], backlink=b"..\\x.dbc".ljust(263, b"\0")),
    "cp437.dbf": table(0x83, 0x01, [("N", "C", 3, 0), ("X", "Q", 2, 0)], [b" \xea\x82\xe1ab", b"*abcde"]),
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
