#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder above it.

Every folder of sources has a rank; a file may include headers of its own folder and of folders of
a lower rank only. Headers are named without paths, so each quoted include is looked up by file
name among all folders. A folder neither in the table nor under one that is: a new folder says where
it stands before it builds."""
import os
import re
import sys

# Lowest first. Writers of one format see only the writer contract; the export drives them and reads
# the layout's domains; the program's core runs conversions and page tools; the windows sit on top.
RANKS = {
    'platform/win': 0, 'platform/winui': 1, 'platform/pdflib': 1, 'platform/ole': 1,
    'platform/errorreport': 1, 'platform/pagetools': 2,
    'src/image': 3, 'src/contract': 3, 'src/zip': 3,
    'src/pdfmodel/context': 4, 'src/pdfmodel/fonts': 5, 'src/pdfmodel/objects': 6,
    'src/pdfmodel/copy': 6,
    'src/writers/officedrawing': 4, 'src/writers/word': 5, 'src/writers/rtf': 5, 'src/writers/epub': 5,
    'src/writers/mobi': 5, 'src/writers/excel': 5,
    'src/layout/ruled': 7, 'src/layout': 8,
    'src/reader/pictures': 7, 'src/reader/pages': 9,
    'src/writers/export': 10, 'src/writers/html': 10, 'src/writers/pageimages': 10,
    'src/bridges': 10, 'src/bridges/channel': 10, 'src/bridges/printing': 10, 'src/bridges/download': 10,
    'src/bridges/office': 10, 'src/bridges/hyperlinks': 10, 'src/bridges/slides': 10,
    'src/core': 11, 'src/coreui': 12, 'src/ui': 13, 'src': 14,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inc')


def source_folders(top):
    for base in ('platform', 'src'):
        for folder, _, files in os.walk(os.path.join(top, base)):
            names = [f for f in files if f.endswith(SOURCE_SUFFIXES)]
            if names:
                yield os.path.relpath(folder, top), names


def rank_of(folder):
    """A folder's own rank, else its nearest listed parent's (below the two top folders)."""
    while folder not in ('src', 'platform', ''):
        if folder in RANKS:
            return RANKS[folder]
        folder = os.path.dirname(folder)
    return RANKS.get(folder)


def main(top):
    folders = dict(source_folders(top))
    owners = {}
    for folder, names in folders.items():
        for name in names:
            owners.setdefault(name, set()).add(folder)
    faults = []
    for folder in sorted(folders):
        rank = rank_of(folder)
        if rank is None:
            faults.append(f'{folder}: not in the layer table of {sys.argv[0]}')
            continue
        for name in folders[folder]:
            text = open(os.path.join(top, folder, name), encoding='utf-8', errors='replace').read()
            for included in INCLUDE.findall(text):
                base = os.path.basename(included)
                if base in folders[folder] or os.path.exists(os.path.join(top, folder, included)):
                    continue
                for owner in owners.get(base, ()):
                    if (rank_of(owner) or 0) > rank:
                        faults.append(f'{folder}/{name} includes {included} of {owner}, a higher layer')
    for fault in faults:
        print(fault)
    print(f'{len(folders)} folders checked, {len(faults)} faults')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')))
