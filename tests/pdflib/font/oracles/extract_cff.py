# Writes the bare CFF program of an OpenType font (argv[1]) to argv[2], as PDF embeds it (FontFile3).
import sys

from fontTools.ttLib import TTFont

with open(sys.argv[2], "wb") as f:
    f.write(TTFont(sys.argv[1]).reader["CFF "])
print("ok")
