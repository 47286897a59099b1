# Prints the address of every link annotation of a PDF, one per line, as pdfminer reads them.
import sys
from pdfminer.pdfdocument import PDFDocument
from pdfminer.pdfpage import PDFPage
from pdfminer.pdfparser import PDFParser
from pdfminer.pdftypes import resolve1

with open(sys.argv[1], 'rb') as f:
    document = PDFDocument(PDFParser(f))
    for page in PDFPage.create_pages(document):
        for annotation in resolve1(page.annots) or []:
            annotation = resolve1(annotation)
            action = resolve1(annotation.get('A')) or {}
            uri = resolve1(action.get('URI'))
            if uri is not None:
                print(uri.decode('latin-1') if isinstance(uri, bytes) else uri)
