#!/usr/bin/env python3
"""Lists a book's entries as python's zipfile reads them, one line each: name, method, extra length,
flags; fails when testzip finds a damaged entry. Then extracts them all into the folder given."""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad is not None:
        print('damaged entry', bad)
        sys.exit(1)
    for info in z.infolist():
        print(info.filename, info.compress_type, len(info.extra), info.flag_bits)
    z.extractall(sys.argv[2])
