#!/usr/bin/env python3
"""Reads HTML files with Python's own parser: each must parse, its p and SPAN elements must nest and
close, and every IMG must name a file beside it that ImageMagick decodes at the pixel size the
element gives. Prints each file's text (lines joined by newlines) after a line "== name"; exits
1 with the faults on stderr."""
import html.parser
import os
import subprocess
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.faults = []
        self.images = []
        self.lines = []
        self.text = None

    def handle_starttag(self, tag, attrs):
        if tag in ('p', 'span', 'b', 'i', 'u'):
            if tag == 'p' and self.open:
                self.faults.append('p inside %s' % self.open)
            self.open.append(tag)
            if tag == 'p':
                self.text = ''
        elif tag == 'img':
            self.images.append(dict(attrs))

    def handle_endtag(self, tag):
        if tag in ('p', 'span', 'b', 'i', 'u'):
            if tag not in self.open:
                self.faults.append('stray </%s>' % tag)
                return
            # b, i and u may close out of order: HTML 4 browsers allow it for inline styles.
            self.open.remove(tag)
            if tag == 'p':
                self.lines.append(self.text)
                self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def check(path):
    page = Page()
    with open(path, encoding='latin-1') as f:
        page.feed(f.read())
    page.close()
    faults = list(page.faults)
    if [t for t in page.open if t in ('p', 'span')]:
        faults.append('left open: %s' % page.open)
    folder = os.path.dirname(path)
    for img in page.images:
        name = os.path.join(folder, urllib.parse.unquote(img.get('src', '')))
        if not os.path.isfile(name):
            faults.append('missing picture %s' % name)
            continue
        size = subprocess.run(['identify', '-format', '%w %h\n', name], capture_output=True, text=True)
        first = size.stdout.splitlines()[0] if size.stdout else ''
        if size.returncode != 0 or first != '%s %s' % (img.get('width'), img.get('height')):
            faults.append('picture %s: identify says %r, element %sx%s' % (name, first, img.get('width'),
                                                                         img.get('height')))
    return page.lines, faults


def main():
    bad = False
    for path in sys.argv[1:]:
        lines, faults = check(path)
        print('== ' + os.path.basename(path))
        for line in lines:
            print(line)
        for fault in faults:
            print('%s: %s' % (path, fault), file=sys.stderr)
            bad = True
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
