#!/usr/bin/env python3
"""Runs dbf_interop_writer into a temporary folder and reads every table back
with dbfread (Debian's python3-dbfread), comparing each value with what the
writer stored. Exits non-zero on any mismatch."""
import datetime
import os
import subprocess
import sys
import tempfile

try:
    import dbfread
except ImportError:
    # Debian installs python3-dbfread for the system interpreter; another
    # python3 first on PATH may not see it.
    system = "/usr/bin/python3"
    if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system) \
            and not os.environ.get("TAVO_INTEROP_REEXEC"):
        os.environ["TAVO_INTEROP_REEXEC"] = "1"
        os.execv(system, [system] + sys.argv)
    print("dbfread is not installed (apt-get install python3-dbfread)", file=sys.stderr)
    sys.exit(1)

D = datetime.date

EXPECTED = {
    "items.dbf": {
        "fields": [("NAME", "C", 20, 0), ("PRICE", "N", 10, 2), ("QTY", "N", 6, 0),
                   ("START", "D", 8, 0), ("OWNED", "L", 1, 0), ("UNIT", "C", 6, 0)],
        "records": [
            {"NAME": "Café crème", "PRICE": 1234.5, "QTY": -42, "START": D(2024, 3, 1),
             "OWNED": True, "UNIT": "hour"},
            {"NAME": "Ñandú € „quoted“", "PRICE": 0.01, "QTY": 999999, "START": D(1999, 12, 31),
             "OWNED": False, "UNIT": "acre"},
            {"NAME": "", "PRICE": None, "QTY": None, "START": None, "OWNED": None, "UNIT": ""},
            {"NAME": "  lead blanks", "PRICE": -999999.99, "QTY": 0, "START": None,
             "OWNED": None, "UNIT": ""},
        ],
        "deleted": [
            {"NAME": "gone", "PRICE": 7.0, "QTY": None, "START": None, "OWNED": None, "UNIT": ""},
        ],
    },
    "grown.dbf": {
        "fields": [("NAME", "C", 20, 0), ("SIZE", "C", 10, 0), ("USAGE", "N", 14, 2),
                   ("BOUGHT", "D", 8, 0), ("LEASED", "L", 1, 0)],
        "records": [
            {"NAME": "Tractor 4WD", "SIZE": "160", "USAGE": None, "BOUGHT": D(2010, 6, 15),
             "LEASED": None},
            {"NAME": "Planter 12-row", "SIZE": "1234567890", "USAGE": 1234567.25, "BOUGHT": None,
             "LEASED": None},
        ],
        "deleted": [],
    },
    "empty.dbf": {
        "fields": [("BUDID", "C", 4, 0), ("BDOPDATE", "D", 8, 0)],
        "records": [],
        "deleted": [],
    },
}


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return a is not None and b is not None and abs(a - b) < 1e-9
    return a == b


def check(folder):
    failures = []
    today = datetime.date.today()
    for name, exp in EXPECTED.items():
        path = os.path.join(folder, name)
        table = dbfread.DBF(path, load=True, char_decode_errors="strict")
        where = name
        if table.encoding != "cp1252":
            failures.append(f"{where}: encoding {table.encoding}, expected cp1252")
        if table.header.dbversion != 0x03:
            failures.append(f"{where}: version {table.header.dbversion:#x}")
        if table.date != today:
            failures.append(f"{where}: header date {table.date}, expected {today}")
        got_fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
        if got_fields != exp["fields"]:
            failures.append(f"{where}: fields {got_fields}")
        total = len(exp["records"]) + len(exp["deleted"])
        if table.header.numrecords != total:
            failures.append(f"{where}: header count {table.header.numrecords}, expected {total}")
        size = os.path.getsize(path)
        if size != table.header.headerlen + total * table.header.recordlen + 1:
            failures.append(f"{where}: file size {size} does not match header, records and EOF marker")
        with open(path, "rb") as fh:
            data = fh.read()
        if data[-1:] != b"\x1a":
            failures.append(f"{where}: no EOF marker")
        for kind in ("records", "deleted"):
            got = list(table.records if kind == "records" else table.deleted)
            want = exp[kind]
            if len(got) != len(want):
                failures.append(f"{where}: {len(got)} {kind}, expected {len(want)}")
                continue
            for i, (g, w) in enumerate(zip(got, want), 1):
                for field, value in w.items():
                    if not same(g[field], value):
                        failures.append(f"{where} {kind} {i} {field}: {g[field]!r}, expected {value!r}")
    return failures


def main():
    if len(sys.argv) != 2:
        print("usage: check_dbfread.py <dbf_interop_writer>", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="tavo-interop-") as folder:
        run = subprocess.run([sys.argv[1], folder], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"writer failed ({run.returncode}): {run.stderr}", file=sys.stderr)
            return 1
        failures = check(folder)
    for f in failures:
        print(f, file=sys.stderr)
    print("dbfread interop:", "FAILED" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
