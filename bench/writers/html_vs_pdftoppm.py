#!/usr/bin/env python3
"""Screenshots of our HTML pages in headless Chromium beside pdftoppm's rendering of the same PDF
page at the same size: the ink of each picture, thickened by a few pixels, must cover at least
80 % of the other's ink, so the text stands in the same places. By hand, not in CI.

    bench/writers/html_vs_pdftoppm.py build/bench/HtmlExportTool [pdf ...]

Without PDFs it takes the export test documents (tests/data/export). Prints one line per page and
exits 1 when a page falls below 80 %. Needs the Debian packages chromium, poppler-utils and
python3-pil (not in scripts/deps.txt: CI never runs it)."""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageFilter

DPI = 96  # CSS pixels: 96 per inch
THICKEN = 3  # pixels added around each inked pixel
INK = 100  # grey levels below this are ink: text and dark lines, not mid-tone fills


def page_sizes(pdf):
    out = subprocess.run(['pdfinfo', '-l', '1000', pdf], capture_output=True, text=True, check=True).stdout
    sizes = []
    for line in out.splitlines():
        if line.startswith('Page') and 'size:' in line:
            words = line.split('size:')[1].split()
            sizes.append((float(words[0]), float(words[2])))
    return sizes


def ink(path, size):
    image = Image.open(path).convert('L')
    if image.size != size:
        image = image.crop((0, 0) + size)
    return image.point(lambda v: 255 if v < INK else 0)


def covered(a, b_thick):
    """Share of a's ink inside b's thickened ink."""
    a_pixels = a.getdata()
    b_pixels = b_thick.getdata()
    total = sum(1 for v in a_pixels if v)
    inside = sum(1 for v, w in zip(a_pixels, b_pixels) if v and w)
    return inside / total if total else 1.0


def main():
    tool = sys.argv[1]
    root = os.path.join(os.path.dirname(__file__), '..', '..')
    pdfs = sys.argv[2:] or [os.path.join(root, 'tests', 'data', 'export', n + '.pdf')
                            for n in ('one_column', 'columns2', 'columns3', 'table', 'boxes')]
    worst = 1.0
    with tempfile.TemporaryDirectory() as work:
        for pdf in pdfs:
            name = os.path.splitext(os.path.basename(pdf))[0]
            folder = os.path.join(work, name)
            os.makedirs(folder)
            subprocess.run([tool, pdf, os.path.join(folder, 'page.html')], check=True, capture_output=True)
            for k, (w_pt, h_pt) in enumerate(page_sizes(pdf)):
                size = (int(w_pt * DPI / 72), int(h_pt * DPI / 72))
                html = os.path.join(folder, 'page.html' if k == 0 else 'page%d.html' % k)
                shot = os.path.join(folder, 'shot%d.png' % k)
                subprocess.run(['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                                '--force-device-scale-factor=1', '--window-size=%d,%d' % size,
                                '--screenshot=' + shot, 'file://' + html], check=True, capture_output=True)
                ref = os.path.join(folder, 'ref%d' % k)
                subprocess.run(['pdftoppm', '-r', str(DPI), '-f', str(k + 1), '-l', str(k + 1), '-singlefile',
                                '-png', pdf, ref], check=True)
                ours, theirs = ink(shot, size), ink(ref + '.png', size)
                grow = ImageFilter.MaxFilter(2 * THICKEN + 1)
                a = covered(ours, theirs.filter(grow))
                b = covered(theirs, ours.filter(grow))
                worst = min(worst, a, b)
                print('%-12s page %d  our ink near theirs %5.1f %%  theirs near ours %5.1f %%' %
                      (name, k + 1, 100 * a, 100 * b))
    print('worst %.1f %% (needed 80 %%)' % (100 * worst))
    return 0 if worst >= 0.8 else 1


if __name__ == '__main__':
    sys.exit(main())
