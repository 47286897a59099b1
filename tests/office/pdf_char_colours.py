# Prints each line of text of a PDF with the fill colour of its characters: "text|r,g,b;r,g,b;..."
# with one colour (0-255 per channel) per character. Blanks are left out: the reader makes up blanks
# between characters the PDF places one by one. A second argument starts at that page (from 1).
import sys
from pdfminer.high_level import extract_pages
from pdfminer.layout import LTChar, LTTextContainer, LTTextLine

def colour(ch):
    c = ch.graphicstate.ncolor
    if c is None:
        return (0, 0, 0)
    if isinstance(c, (int, float)):
        c = (c, c, c)
    if len(c) == 1:
        c = (c[0], c[0], c[0])
    return tuple(int(round(v * 255)) for v in c[:3])

def lines(item):
    if isinstance(item, LTTextLine):
        yield item
    elif hasattr(item, '__iter__'):
        for child in item:
            yield from lines(child)

first = int(sys.argv[2]) - 1 if len(sys.argv) > 2 else 0
for page in extract_pages(sys.argv[1], page_numbers=range(max(first, 0), 1 << 30)):
    for line in lines(page):
        chars = [c for c in line if isinstance(c, LTChar) and not c.get_text().isspace()]
        print(''.join(c.get_text() for c in chars) + '|' + ';'.join('%d,%d,%d' % colour(c) for c in chars))
