# Writes a made-up ToUnicode map to the file named by argv[1] and prints pdfminer.six's reading of
# it: <code hex> <UTF-32 values hex>.
import io
import random
import sys
import warnings

from pdfminer.cmapdb import CMapParser, FileUnicodeMap

rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)


def text():
    # One to three characters, now and then beyond the BMP.
    out = ""
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        out += chr(rng.choice([rng.randrange(0x20, 0xD800), rng.randrange(0xE000, 0xFFF0),
                               rng.randrange(0x10000, 0x10FFFF)]))
    return out


def hexstr(s):
    return "<" + s.encode("utf-16-be").hex().upper() + ">"


lines = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
         "1 begincodespacerange <0000> <FFFF> endcodespacerange"]
for _ in range(40):
    if rng.random() < 0.5:
        entries = ["<%04X> %s" % (rng.randrange(0, 0x10000), hexstr(text())) for _ in range(rng.randrange(1, 20))]
        lines += ["%d beginbfchar" % len(entries)] + entries + ["endbfchar"]
    else:
        entries = []
        for _ in range(rng.randrange(1, 10)):
            low = rng.randrange(0, 0xFF00)
            high = low + rng.randrange(0, 200)
            if rng.random() < 0.5:
                entries.append("<%04X> <%04X> [%s]" % (low, high, " ".join(hexstr(text()) for _ in range(high - low + 1))))
            else:
                first = chr(rng.randrange(0x20, 0xD000))
                entries.append("<%04X> <%04X> %s" % (low, high, hexstr(first)))
        lines += ["%d beginbfrange" % len(entries)] + entries + ["endbfrange"]
lines += ["endcmap CMapName currentdict /CMap defineresource pop end end"]
data = "\n".join(lines).encode("ascii")
with open(sys.argv[1], "wb") as f:
    f.write(data)

warnings.simplefilter("ignore")
m = FileUnicodeMap()
CMapParser(m, io.BytesIO(data)).run()
for code, s in sorted(m.cid2unichr.items()):
    print("%X" % code, " ".join("%X" % ord(c) for c in s))
