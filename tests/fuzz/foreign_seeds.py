#!/usr/bin/env python3
"""Seeds for fuzz_foreign: a real statement database (the program's schema,
read from src/statements/StatementSchema.*) and the crafted files the import
refuses, on 1 KiB pages so that each stays small."""
import os
import re
import sqlite3
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
header = open(os.path.join(top, "src/statements/StatementSchema.h")).read()
generiek = re.search(r'kCreateGeneriek = "([^"]*)"', header).group(1)
types = dict(re.findall(r"X\((\w+), (\w+)\)", header))
names = re.findall(r"X\((\w+), \w+\)", header)
columns = [(n, types[n]) for n in names[: names.index("FileName") + 1]]
block = re.search(r"kBalansen = \{(.*?)\};", header, re.S).group(1)
balansen = ("CREATE TABLE Balansen ("
            + ", ".join(n + " " + types[n] for n in re.findall(r"Col::(\w+)", block)) + ")")
transactions = "CREATE TABLE Transactions (" + ", ".join(n + " " + t for n, t in columns) + ")"

out = sys.argv[1]


def make(name, *steps):
    path = os.path.join(out, "seed-" + name + ".sqlite")
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA page_size = 1024")
    for step in steps:
        db.executescript(step)
    db.close()
    return path


real = (generiek + ";" + balansen + ";" + transactions + ";"
        "INSERT INTO Generiek VALUES ('IBAN', 'NL01TEST0123456789'), ('transactions', '2'),"
        " ('StartDate', '2024-01-02'), ('EndDate', '2024-01-03');"
        "INSERT INTO Transactions (StmtIBAN, Amt, CdtDbtInd, BookgDt, Details, AmtDtlsAmt) VALUES"
        " ('NL01TEST0123456789', 12.5, 'CRDT', '2024-01-02', 'false', NULL),"
        " ('NL01TEST0123456789', 3.25, 'DBIT', '2024-01-03', 'true', 3.0);"
        "INSERT INTO Balansen (StmtIBAN, Tp, Amt, Ccy, CdtDbtInd, Dt) VALUES"
        " ('NL01TEST0123456789', 'OPBD', 100, 'EUR', 'CRDT', '2024-01-01');")
make("real", real)
make("real-index", real, "CREATE INDEX ByVeld ON Generiek (veld)")
make("stat1", real, "CREATE INDEX ByVeld ON Generiek (veld); ANALYZE; DELETE FROM sqlite_stat1;"
     "INSERT INTO sqlite_stat1 VALUES ('Generiek', 'ByVeld', '2 sz=0')")
trigger = "CREATE TRIGGER Wipe AFTER INSERT ON Generiek BEGIN DELETE FROM Transactions; END"
make("trigger-upper", real, trigger,
     "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'TRIGGER' WHERE type = 'trigger'")
make("trigger-table", real, trigger,
     "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'table' WHERE type = 'trigger'")
make("view-table", real, "DROP TABLE Generiek; CREATE VIEW Generiek AS SELECT 'IBAN' AS veld, 'x' AS info",
     "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'table' WHERE name = 'Generiek'")
make("fts4", generiek + ";" + balansen + "; CREATE VIRTUAL TABLE Transactions USING fts4("
     + ", ".join(n for n, _ in columns) + ")")
make("rtree", generiek + ";" + balansen + "; CREATE VIRTUAL TABLE Transactions USING rtree(id, a, b)")
make("one-column", "CREATE TABLE Generiek (veld TEXT); CREATE TABLE Transactions (StmtIBAN TEXT);"
     "CREATE TABLE Balansen (Amt REAL)")
make("extra", real, "CREATE TABLE Extra (a TEXT)")
