# Prints fontTools' reading of glyph names by the glyph list's rules: <name> <hex UTF-32 values or ->
# The names: every glyph-list name, and made-up names of each form the rules know.
import random

from fontTools import agl

names = [l.split(";")[0] for l in agl._aglText.splitlines() if l and not l.startswith("#")]
rng = random.Random(7)
for _ in range(300):
    v = rng.choice([rng.randrange(0, 0x10000), rng.randrange(0xD800, 0xE000), rng.randrange(0x10000, 0x110000)])
    names.append("uni%04X" % v if v < 0x10000 else "u%X" % v)
    names.append("u%04X" % (v & 0xFFFF))
    names.append("uni%04x" % (v & 0xFFFF))
names += ["f_f_i", "T_h.sc", "uni00410042", "uni004100", "a.sc", "x_A_y", "u0041_B", ".notdef", "uniFFFFFFFF",
          "u10FFFF", "u110000", "_A", "A_", "A__B", "A.B.C", "uni0041.alt"]
for n in names:
    u = agl.toUnicode(n)
    print(n, " ".join("%X" % ord(c) for c in u) if u else "-")
