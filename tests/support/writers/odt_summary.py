#!/usr/bin/python3
"""Prints what a word processor made of a document: one line per thing, in document order.

Reads OpenDocument text files (as LibreOffice writes them) and prints for each:
  file <name>, title <text>, pages <n>, font <family>
  p <text>                       a paragraph with text (frames inside it are listed apart)
  bold <text> / italic <text>    text whose automatic style sets that
  link <href> <text>
  table, row, cell <colspan>x<rowspan> <text>, covered
  textbox, image <mime type>, shape <path>, fontwork <text>
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
    'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
    'xlink': 'http://www.w3.org/1999/xlink',
    'dc': 'http://purl.org/dc/elements/1.1/',
    'meta': 'urn:oasis:names:tc:opendocument:xmlns:meta:1.0',
    'svg': 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0',
}


def q(name):
    prefix, local = name.split(':')
    return '{%s}%s' % (NS[prefix], local)


FRAMES = {q('draw:frame'), q('draw:custom-shape')}


def text_of(element):
    """The element's text without the text of frames and shapes inside it."""
    parts = [element.text or '']
    for child in element:
        if child.tag == q('text:s'):
            parts.append(' ' * int(child.get(q('text:c'), '1')))
        elif child.tag == q('text:tab'):
            parts.append('\t')
        elif child.tag not in FRAMES:
            parts.append(text_of(child))
        parts.append(child.tail or '')
    return ''.join(parts)


def text_styles(root):
    styles = {}
    for style in root.iter(q('style:style')):
        props = style.find('style:text-properties', NS)
        if props is None:
            continue
        styles[style.get(q('style:name'))] = (props.get(q('fo:font-weight')) == 'bold',
                                              props.get(q('fo:font-style')) == 'italic')
    return styles


def walk(element, styles, out):
    tag = element.tag
    if tag in (q('text:p'), q('text:h')):
        text = text_of(element)
        if text.strip():
            out.append('p ' + text)
    elif tag == q('text:span'):
        bold, italic = styles.get(element.get(q('text:style-name')), (False, False))
        text = text_of(element)
        if text.strip():
            if bold:
                out.append('bold ' + text)
            if italic:
                out.append('italic ' + text)
    elif tag == q('text:a'):
        out.append('link %s %s' % (element.get(q('xlink:href')), text_of(element)))
    elif tag == q('table:table'):
        out.append('table')
    elif tag == q('table:table-row'):
        out.append('row')
    elif tag == q('table:table-cell'):
        out.append('cell %sx%s %s' % (element.get(q('table:number-columns-spanned'), '1'),
                                      element.get(q('table:number-rows-spanned'), '1'),
                                      ' '.join(text_of(p) for p in element.findall('text:p', NS)).strip()))
    elif tag == q('table:covered-table-cell'):
        out.append('covered')
    elif tag == q('draw:text-box'):
        out.append('textbox')
    elif tag == q('draw:image'):
        out.append('image ' + (element.get(q('draw:mime-type')) or '?'))
    elif tag == q('draw:custom-shape'):
        geometry = element.find('draw:enhanced-geometry', NS)
        if geometry is not None and geometry.get(q('draw:text-path')) == 'true':
            out.append('fontwork ' + text_of(element).strip())
            return
        out.append('shape ' + (geometry.get(q('draw:enhanced-path')) if geometry is not None else '?'))
    for child in element:
        walk(child, styles, out)


def summary(path):
    out = ['file ' + path.rsplit('/', 1)[-1]]
    with zipfile.ZipFile(path) as z:
        meta = ET.fromstring(z.read('meta.xml'))
        content = ET.fromstring(z.read('content.xml'))
    title = meta.find('.//dc:title', NS)
    if title is not None:
        out.append('title ' + (title.text or ''))
    stats = meta.find('.//meta:document-statistic', NS)
    if stats is not None:
        out.append('pages ' + stats.get(q('meta:page-count'), '?'))
    for face in content.iter(q('style:font-face')):
        out.append('font ' + face.get(q('style:name')))
    body = content.find('office:body/office:text', NS)
    walk(body, text_styles(content), out)
    return out


if __name__ == '__main__':
    for argument in sys.argv[1:]:
        for line in summary(argument):
            print(line)
