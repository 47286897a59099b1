#!/usr/bin/python3
"""Fixtures for content copying by kind, written with reportlab (and a JPEG from ImageMagick).

kinds.pdf: horizontal text, text turned 90 degrees, a filled rectangle, a stroked line, a JPEG
image, and a form (text and a path) drawn twice, once inside another form; marked content around
the rectangle with a property list.
usage: make_fixtures.py <folder>
"""
import os
import subprocess
import sys

from reportlab.pdfgen import canvas


def kinds(folder):
    jpeg = os.path.join(folder, "red.jpg")
    subprocess.run(["convert", "-size", "24x12", "xc:red", jpeg], check=True)
    c = canvas.Canvas(os.path.join(folder, "kinds.pdf"), pagesize=(400, 300))
    c.beginForm("Inner")
    c.setFont("Helvetica", 10)
    c.drawString(5, 5, "InForm")
    c.rect(0, 0, 60, 20, stroke=1, fill=0)
    c.endForm()
    c.beginForm("Outer")
    c.doForm("Inner")
    c.line(0, 30, 60, 30)
    c.endForm()
    c.setFont("Helvetica", 12)
    c.drawString(40, 260, "Horizontal words")
    c.saveState()
    c.translate(360, 60)
    c.rotate(90)
    c.drawString(0, 0, "Rotated words")
    c.restoreState()
    c._code.append("/Figure <</MCID 0>> BDC")
    c.rect(40, 150, 100, 50, stroke=0, fill=1)
    c._code.append("EMC")
    c.line(40, 120, 200, 120)
    c.drawImage(jpeg, 220, 150, width=48, height=24)
    c.saveState()
    c.translate(40, 40)
    c.doForm("Outer")
    c.restoreState()
    c.saveState()
    c.translate(200, 40)
    c.doForm("Inner")
    c.restoreState()
    c.showPage()
    c.save()


if __name__ == "__main__":
    kinds(sys.argv[1])
