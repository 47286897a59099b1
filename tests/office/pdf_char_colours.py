# Prints each line of text of a PDF with the fill colour of its characters: "text|r,g,b;r,g,b;..."
# with one colour (0-255 per channel) per character. Blanks are left out: the reader makes up blanks
# between characters the PDF places one by one. A second argument starts at that page (from 1).
import os, sys
from pdfminer.high_level import extract_pages
from pdfminer.layout import LTChar, LTTextContainer, LTTextLine

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from pdfminer_colours import rgb

def colour(ch):
    return rgb(ch.graphicstate.ncolor)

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
