#!/usr/bin/python3
"""Compares what pdfdump reads from a PDF with what MuPDF's interpreter (mutool trace) reads.

usage: compare_with_mutool.py <pdfdump> <file.pdf> [tolerance-points [ours=theirs ...]]
Per page: every glyph's origin in page space (within the tolerance) and Unicode (when pdfdump gives
it), the counts of filled and stroked paths with their bounds, the images with their size, and the
number of clip paths in force at each drawing (MuPDF adds one per form for its bounding box).
Unicode pairs given as hexadecimal UTF-16 "ours=theirs" are known differences and not counted.
Prints one line per difference and a summary; exits 1 when anything differs.
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET


def page_space(mediabox):
    x0, y0, x1, y1 = mediabox

    def to_page(transform, x, y):
        a, b, c, d, e, f = transform
        dx, dy = a * x + c * y + e, b * x + d * y + f
        return dx + x0, y1 - dy
    return to_page


def numbers(text):
    return [float(v) for v in text.split()]


def box_of(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys)) if points else None


def trace_pages(path):
    xml = subprocess.run(["mutool", "trace", path], capture_output=True, check=True).stdout
    root = ET.fromstring(xml)
    pages = []
    for page in root.iter("page"):
        to_page = page_space(numbers(page.get("mediabox")))
        items = {"glyphs": [], "fills": [], "strokes": [], "images": [], "clips": []}

        # Elements come in drawing order; a clip holds until its pop_clip.
        depth = 0
        for child in page.iter():
            tag = child.tag
            transform = numbers(child.get("transform", "1 0 0 1 0 0"))
            if tag.endswith("_text"):
                for g in child.iter("g"):
                    x, y = to_page(transform, float(g.get("x")), float(g.get("y")))
                    items["glyphs"].append((x, y, g.get("unicode"), depth))
            elif tag in ("fill_path", "stroke_path", "clip_path", "clip_stroke_path"):
                points = []
                for seg in child:
                    for k in ("x", "x1", "x2", "x3"):
                        if seg.get(k) is not None:
                            points.append(to_page(transform, float(seg.get(k)), float(seg.get("y" + k[1:]))))
                if tag == "fill_path":
                    items["fills"].append((box_of(points), depth))
                elif tag == "stroke_path":
                    items["strokes"].append((box_of(points), depth))
            elif tag in ("fill_image", "fill_image_mask"):
                items["images"].append((int(child.get("width")), int(child.get("height")), depth))
            if tag.startswith("clip_"):
                depth += 1
            elif tag == "pop_clip":
                depth -= 1
        pages.append(items)
    return pages


GLYPH = re.compile(r"glyph (\S+) (\S+) (\S+) adv \S+ mode (\d)(?: u (\S+))?")
PATH = re.compile(r"path op (\d+) points \d+ box (\S+) (\S+) (\S+) (\S+) clip (\d+)")
IMAGE = re.compile(r"image (\d+) (\d+) bpc \d+ cs \S+(?: mask)? box .* clip (\d+)")


def dump_pages(dump, path):
    out = subprocess.run([dump, path], capture_output=True, text=True, check=True).stdout
    pages = []
    forms = 0
    text_clip = 0
    for line in out.splitlines():
        s = line.strip()
        if s.startswith("page "):
            pages.append({"glyphs": [], "fills": [], "strokes": [], "images": [], "clips": []})
            forms = 0
        elif s.startswith("form "):
            forms += 1
        elif s == "endform":
            forms -= 1
        elif s.startswith("text "):
            text_clip = int(s.split()[-1])
        elif s.startswith("glyph "):
            m = GLYPH.match(s)
            unicode = bytes.fromhex(m.group(5)).decode("utf-16-be") if m.group(5) else None
            pages[-1]["glyphs"].append((float(m.group(2)), float(m.group(3)), unicode, text_clip + forms))
        elif s.startswith("path "):
            m = PATH.match(s)
            op = int(m.group(1))
            box = tuple(float(m.group(i)) for i in range(2, 6))
            depth = int(m.group(6)) + forms
            if op & 6:
                pages[-1]["fills"].append((box, depth))
            if op & 1:
                pages[-1]["strokes"].append((box, depth))
        elif s.startswith("image "):
            m = IMAGE.match(s)
            pages[-1]["images"].append((int(m.group(1)), int(m.group(2)), int(m.group(3)) + forms))
    return pages


def compare(dump, path, tolerance, allowed):
    ours, theirs = dump_pages(dump, path), trace_pages(path)
    problems = []
    if len(ours) != len(theirs):
        problems.append("pages: %d against %d" % (len(ours), len(theirs)))
    totals = {"glyphs": 0, "paths": 0, "images": 0}
    for n, (a, b) in enumerate(zip(ours, theirs), 1):
        if len(a["glyphs"]) != len(b["glyphs"]):
            problems.append("page %d: %d glyphs against %d" % (n, len(a["glyphs"]), len(b["glyphs"])))
        for i, (g, h) in enumerate(zip(a["glyphs"], b["glyphs"])):
            if abs(g[0] - h[0]) > tolerance or abs(g[1] - h[1]) > tolerance:
                problems.append("page %d glyph %d at %.2f %.2f against %.2f %.2f" % (n, i, g[0], g[1], h[0], h[1]))
            if g[2] is not None and g[2] != h[2] and (g[2], h[2]) not in allowed:
                problems.append("page %d glyph %d %r against %r" % (n, i, g[2], h[2]))
            if g[3] != h[3]:
                problems.append("page %d glyph %d clip depth %d against %d" % (n, i, g[3], h[3]))
        for kind in ("fills", "strokes"):
            if len(a[kind]) != len(b[kind]):
                problems.append("page %d: %d %s against %d" % (n, len(a[kind]), kind, len(b[kind])))
            for i, (p, q) in enumerate(zip(a[kind], b[kind])):
                if q[0] and any(abs(u - v) > tolerance for u, v in zip(p[0], q[0])):
                    problems.append("page %d %s %d box %s against %s" % (n, kind, i, p[0], q[0]))
                if p[1] != q[1]:
                    problems.append("page %d %s %d clip depth %d against %d" % (n, kind, i, p[1], q[1]))
        if [i[:2] for i in a["images"]] != [i[:2] for i in b["images"]]:
            problems.append("page %d images %s against %s" % (n, a["images"], b["images"]))
        elif [i[2] for i in a["images"]] != [i[2] for i in b["images"]]:
            problems.append("page %d image clip depths %s against %s" % (n, a["images"], b["images"]))
        totals["glyphs"] += len(b["glyphs"])
        totals["paths"] += len(b["fills"]) + len(b["strokes"])
        totals["images"] += len(b["images"])
    for p in problems[:40]:
        print(p)
    print("%s: %d glyphs, %d paths, %d images; %d differences" % (path, totals["glyphs"], totals["paths"],
                                                                totals["images"], len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    known = set()
    for pair in sys.argv[4:]:
        ours, theirs = pair.split("=")
        known.add((bytes.fromhex(ours).decode("utf-16-be"), bytes.fromhex(theirs).decode("utf-16-be")))
    sys.exit(compare(sys.argv[1], sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0.5, known))
