#!/usr/bin/env python3
"""Reads an archive with python's zipfile: testzip, every entry extracted and compared with the file
of the same name under the expected folder (folders must exist there as folders). Prints one line per
entry: name, method, flags, extra length, external attributes; then OK. Exit 1 on any difference."""
import os
import sys
import zipfile

archive, expected = sys.argv[1], sys.argv[2]
password = sys.argv[3].encode() if len(sys.argv) > 3 else None
with zipfile.ZipFile(archive) as z:
    if password:
        z.setpassword(password)
    bad = z.testzip()
    if bad is not None:
        print('testzip failed at', bad)
        sys.exit(1)
    for info in z.infolist():
        print(info.filename, info.compress_type, info.flag_bits, len(info.extra), hex(info.external_attr))
        path = os.path.join(expected, info.filename)
        if info.is_dir():
            if not os.path.isdir(path):
                print('unexpected folder', info.filename)
                sys.exit(1)
            continue
        data = z.read(info)
        with open(path, 'rb') as f:
            if f.read() != data:
                print('content differs', info.filename)
                sys.exit(1)
print('OK')
