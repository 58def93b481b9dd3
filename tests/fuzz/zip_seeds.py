#!/usr/bin/env python3
"""Writes small seed archives for the zip fuzz target into the given folder."""
import io
import sys
import zipfile
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def archive(name, build):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        build(z)
    (out / name).write_bytes(buf.getvalue())


archive("stored.zip", lambda z: z.writestr("a.txt", b"hello", compress_type=zipfile.ZIP_STORED))
archive("deflated.zip", lambda z: z.writestr("dir/b.xml", b"<a>" * 200, compress_type=zipfile.ZIP_DEFLATED))


def several(z):
    z.comment = b"archive comment"
    z.writestr("mimetype", b"application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("folder/", b"")
    info = zipfile.ZipInfo("caf\u00e9.txt")
    info.external_attr = 0o100644 << 16
    z.writestr(info, "na\u00efve", compress_type=zipfile.ZIP_DEFLATED)
    link = zipfile.ZipInfo("link")
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    z.writestr(link, "caf\u00e9.txt")


archive("several.zip", several)


class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


raw = Unseekable()
with zipfile.ZipFile(raw, "w", compression=zipfile.ZIP_DEFLATED) as z:
    z.writestr("streamed.txt", b"data descriptor " * 20)
(out / "descriptor.zip").write_bytes(bytes(raw.data))
(out / "empty.zip").write_bytes(b"PK\x05\x06" + b"\x00" * 18)


def modes(z):
    # Set-user-ID, set-group-ID and sticky bits, and folder members that name
    # the destination itself.
    for name, mode in (("./", 0o047777), ("../", 0o047777), ("suid.sh", 0o104755),
                       ("shared/", 0o042777), ("sticky/", 0o041777), ("shared/f.txt", 0o100644)):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = (mode << 16) | (0x10 if name.endswith("/") else 0)
        z.writestr(info, b"" if name.endswith("/") else b"#!/bin/sh\n")


archive("modes.zip", modes)
