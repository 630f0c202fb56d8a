#!/usr/bin/env python3
"""check_zip.py ARCHIVE ENTRY EXPECTED: the archive holds exactly one deflated entry named
ENTRY whose bytes equal the file EXPECTED. Prints the first difference and exits 1 if not."""
import sys
import zipfile

archive, entry, expected_path = sys.argv[1:4]
with open(expected_path, "rb") as f:
    expected = f.read()
with zipfile.ZipFile(archive) as z:
    infos = z.infolist()
    problems = []
    if [i.filename for i in infos] != [entry]:
        problems.append(f"entries {[i.filename for i in infos]}, expected [{entry!r}]")
    else:
        info = infos[0]
        if info.compress_type != zipfile.ZIP_DEFLATED:
            problems.append(f"compression method {info.compress_type}, expected deflate (8)")
        if z.testzip() is not None:
            problems.append("CRC check failed")
        data = z.read(entry)
        if data != expected:
            problems.append(f"entry holds {len(data)} bytes, expected {len(expected)} bytes")
if problems:
    print(f"{archive}: " + "; ".join(problems))
    sys.exit(1)
print(f"{archive}: one deflated entry {entry}, {len(expected)} bytes as expected")
