"""Writes a picture database for overview.sh: COUNT pictures, each a pattern of its own;
the pictures numbered in UNREADABLE (1-based, comma-separated) point where no file can
reach; the last picture misses its last CUT bytes.

  make_database.py PATH COUNT UNREADABLE CUT
"""
import struct
import sys

path, count, unreadable, cut = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
bad = {int(n) for n in unreadable.split(",") if n}
records = 2 * count
data = 78 + 8 * records + 2
header = bytearray(78)
header[0:18] = b"DaubrixProImagesHR"
header[60:68] = b"DATADzEr"
header[76:78] = struct.pack(">H", records)
entries = bytearray()
for n in range(count):
    at = data + n * 81920
    entries += struct.pack(">II", 0x80000000 if n + 1 in bad else at, 0)
    entries += struct.pack(">II", at + 81920, 0)
rows = [bytes(((x // 8) + c) % 256 for x in range(320)) for c in range(256)]
with open(path, "wb") as f:
    f.write(header + entries + b"\0\0")
    for n in range(count):
        f.write(b"".join(rows[(y // 8 * 3 + n * 7) % 256] for y in range(256)))
    f.truncate(data + count * 81920 - cut)
