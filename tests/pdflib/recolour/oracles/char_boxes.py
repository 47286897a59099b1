# Every character of a PDF as pdfminer reads it, one a line: "page|char|fill|stroke|x0,y0,x1,y1"
# (pages from 0, colours "r,g,b" 0-255 a channel, the box in the page's user space). Blanks are left
# out.
import os, sys
from pdfminer.high_level import extract_pages
from pdfminer.layout import LTChar

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'support'))
from pdfminer_colours import rgb

def chars(item):
    if isinstance(item, LTChar):
        yield item
    elif hasattr(item, '__iter__'):
        for child in item:
            yield from chars(child)

for number, page in enumerate(extract_pages(sys.argv[1])):
    for ch in chars(page):
        if ch.get_text().isspace():
            continue
        state = ch.graphicstate
        print('%d|%s|%d,%d,%d|%d,%d,%d|%.2f,%.2f,%.2f,%.2f' %
              ((number, ch.get_text()) + rgb(state.ncolor) + rgb(state.scolor) + ch.bbox))
