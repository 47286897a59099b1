# Prints reportlab's widths of the 14 standard fonts (Adobe's metrics): <font> <glyph> <width>
from reportlab.pdfbase._fontdata import widthsByFontGlyph

for font, widths in widthsByFontGlyph.items():
    for glyph, width in widths.items():
        print(font, glyph, width)
