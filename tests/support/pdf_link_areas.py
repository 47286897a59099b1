# The link annotations of a PDF as pdfminer reads them, one a line: "page|target|x0,y0,x1,y1" with
# pages from 0; the target is the URI, or "#n" for a destination on page n (from 0), after which
# "|top" gives the height the destination shows at the top of the window, when it says one.
import sys
from pdfminer.pdfdocument import PDFDocument
from pdfminer.pdfpage import PDFPage
from pdfminer.pdfparser import PDFParser
from pdfminer.pdftypes import resolve1
from pdfminer.psparser import PSLiteral

with open(sys.argv[1], 'rb') as f:
    document = PDFDocument(PDFParser(f))
    pages = list(PDFPage.create_pages(document))
    index = {page.pageid: number for number, page in enumerate(pages)}
    for number, page in enumerate(pages):
        for annotation in resolve1(page.annots) or []:
            objid = getattr(annotation, 'objid', None)
            annotation = resolve1(annotation)
            subtype = resolve1(annotation.get('Subtype'))
            if not isinstance(subtype, PSLiteral) or subtype.name != 'Link':
                continue
            action = resolve1(annotation.get('A')) or {}
            destination = resolve1(annotation.get('Dest')) or resolve1(action.get('D'))
            if isinstance(destination, (bytes, str, PSLiteral)):
                name = destination.name if isinstance(destination, PSLiteral) else destination
                destination = resolve1(document.get_dest(name))
                if isinstance(destination, dict):
                    destination = resolve1(destination.get('D'))
            top = ''
            if action.get('URI') is not None:
                uri = resolve1(action.get('URI'))
                target = uri.decode('latin-1') if isinstance(uri, bytes) else str(uri)
            elif isinstance(destination, list) and destination:
                target = '#%s' % index.get(getattr(destination[0], 'objid', None), '?')
                kind = resolve1(destination[1]).name if len(destination) > 1 else ''
                at = {'XYZ': 3, 'FitH': 2, 'FitBH': 2, 'FitR': 5}.get(kind)
                value = resolve1(destination[at]) if at is not None and at < len(destination) else None
                if isinstance(value, (int, float)):
                    top = '|%.2f' % value
            else:
                target = '?'
            rect = [float(resolve1(v)) for v in resolve1(annotation.get('Rect'))]
            print('%d|%s|%.2f,%.2f,%.2f,%.2f%s' % (number, target, min(rect[0], rect[2]), min(rect[1], rect[3]),
                                                   max(rect[0], rect[2]), max(rect[1], rect[3]), top))
