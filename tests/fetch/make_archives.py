#!/usr/bin/env python3
"""Writes the zip archives of the zip tests into the folder given as argument.

python.zip   stored and deflated members, members in folders, a folder entry,
             two members with the same name in different folders, two names
             that differ only in letter case
damaged.zip  python.zip with bytes of its deflated member's data changed
bomb.zip     one member that unpacks to 65 MB of zeros
liar.zip     a member of 2 MB whose headers claim 1000 bytes
"""
import os
import struct
import sys
import zipfile

folder = sys.argv[1]
os.chdir(folder)

text = "".join(f"<p>Line {n} of the deflated member.</p>\n" for n in range(400))

with zipfile.ZipFile("python.zip", "w") as z:
    z.writestr(zipfile.ZipInfo("s.htm"), "<p>stored", zipfile.ZIP_STORED)
    z.writestr("d.htm", text, zipfile.ZIP_DEFLATED)
    z.writestr("deep/er/x.txt", "plain text in a folder", zipfile.ZIP_DEFLATED)
    z.writestr("p/dup.gif", "first dup", zipfile.ZIP_STORED)
    z.writestr("q/dup.gif", "second dup", zipfile.ZIP_STORED)
    z.writestr("readme.txt", "lower-case name", zipfile.ZIP_DEFLATED)
    z.writestr("README.TXT", "upper-case name", zipfile.ZIP_DEFLATED)
    z.writestr("emptydir/", "")
    z.writestr("Pic.JPG", b"\xff\xd8\xff not really a jpeg", zipfile.ZIP_STORED)

with zipfile.ZipFile("python.zip") as z:
    kinds = {i.filename: i.compress_type for i in z.infolist()}
    assert kinds["s.htm"] == zipfile.ZIP_STORED and kinds["d.htm"] == zipfile.ZIP_DEFLATED
    info = z.getinfo("d.htm")
data = bytearray(open("python.zip", "rb").read())
# The member's data follows its local header: 30 bytes, the name, the extra field.
name_length, extra_length = struct.unpack_from("<HH", data, info.header_offset + 26)
start = info.header_offset + 30 + name_length + extra_length
for at in range(start + info.compress_size // 3, start + info.compress_size // 3 + 16):
    data[at] ^= 0x5A
open("damaged.zip", "wb").write(data)

with zipfile.ZipFile("bomb.zip", "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("bomb.htm", "w") as member:
        chunk = bytes(1 << 20)
        for _ in range(65):
            member.write(chunk)

with zipfile.ZipFile("liar.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("liar.htm", bytes(2 << 20))
data = bytearray(open("liar.zip", "rb").read())
with zipfile.ZipFile("liar.zip") as z:
    info = z.getinfo("liar.htm")
struct.pack_into("<I", data, info.header_offset + 22, 1000)  # local header
central = data.rfind(b"PK\x01\x02")
struct.pack_into("<I", data, central + 24, 1000)  # central directory
open("liar.zip", "wb").write(data)
