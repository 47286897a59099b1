"""Lists what python3-olefile reads in a compound file, one fact per line:
  stream <name with / between storages> <size> <crc32 in hex>
  meta <attribute> <value>        (texts decoded with the property set's code page)
The file is opened with olefile's strict defect checking, so a malformed container fails."""
import sys
import zlib

import olefile

TEXTS = ["title", "subject", "author", "keywords", "comments", "template", "last_saved_by",
         "revision_number", "creating_application", "company"]
NUMBERS = ["codepage", "num_pages", "num_words", "num_chars", "security", "lines", "paragraphs",
           "codepage_doc"]
TIMES = ["create_time", "last_saved_time"]


def text(value, codepage):
    if isinstance(value, bytes):
        encoding = {65001: "utf-8", 1252: "cp1252"}.get(codepage & 0xFFFF, "latin-1")
        return value.decode(encoding)
    return str(value)


def main(path):
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    for entry in ole.listdir(streams=True, storages=False):
        data = ole.openstream(entry).read()
        name = "/".join(entry).replace("\x01", "\\1").replace("\x05", "\\5")
        print("stream", name, len(data), "%08x" % zlib.crc32(data))
    if ole.exists("\x05SummaryInformation"):
        meta = ole.get_metadata()
        for attr in TEXTS:
            value = getattr(meta, attr, None)
            if value is not None:
                print("meta", attr, text(value, meta.codepage).replace("\n", "\\n"))
        for attr in NUMBERS + TIMES:
            value = getattr(meta, attr, None)
            if value is not None:
                print("meta", attr, value)


if __name__ == "__main__":
    main(sys.argv[1])
