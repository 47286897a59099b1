# Prints the pages of a flat presentation file: one line per page, then "x y width height" in points
# for each picture frame on it.
import re, sys
import xml.etree.ElementTree as ET

NS = {'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
      'svg': 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'}
UNITS = {'cm': 72 / 2.54, 'mm': 72 / 25.4, 'in': 72.0, 'pt': 1.0}

def points(value):
    m = re.match(r'(-?[0-9.]+)([a-z]+)', value or '0cm')
    return float(m.group(1)) * UNITS[m.group(2)]

root = ET.parse(sys.argv[1]).getroot()
for page in root.iter('{%s}page' % NS['draw']):
    print('page')
    for frame in page.iter('{%s}frame' % NS['draw']):
        if frame.find('draw:image', NS) is None:
            continue
        a = lambda n: points(frame.get('{%s}%s' % (NS['svg'], n)))
        print('%.2f %.2f %.2f %.2f' % (a('x'), a('y'), a('width'), a('height')))
