# Marker-coloured text as other programs write it, into the folder given:
#   producers.pdf (reportlab): page 1 "Visit the harbour site today" with "the harbour site" in the
#     marker 171,17,83 (rg), a square filled in it, and "Nearby" in 172,17,83; pages 2 and 3 draw one
#     form holding "Chapter" in the marker 18,171,52 at different places.
#   calibrated.pdf (ghostscript): "Calibrated words" in 171,17,83 through an ICC-based space (scn)
#     and "Device words" in DeviceRGB.
import subprocess, sys
from reportlab.pdfgen import canvas

folder = sys.argv[1]
c = canvas.Canvas(folder + '/producers.pdf', pagesize=(612, 792))
c.setFont('Helvetica', 14)
x = 72
for text, rgb in (('Visit ', (0, 0, 0)), ('the harbour site', (171, 17, 83)), (' today', (0, 0, 0))):
    c.setFillColorRGB(*(v / 255 for v in rgb))
    c.drawString(x, 700, text)
    x += c.stringWidth(text, 'Helvetica', 14)
c.setFillColorRGB(171 / 255, 17 / 255, 83 / 255)
c.rect(72, 500, 100, 100, stroke=0, fill=1)
c.setFillColorRGB(172 / 255, 17 / 255, 83 / 255)
c.drawString(72, 650, 'Nearby')
c.beginForm('chapter')
c.setFont('Helvetica', 20)
c.setFillColorRGB(18 / 255, 171 / 255, 52 / 255)
c.drawString(0, 0, 'Chapter')
c.endForm()
c.showPage()
for x, y in ((100, 600), (300, 200)):
    c.saveState()
    c.translate(x, y)
    c.doForm('chapter')
    c.restoreState()
    c.showPage()
c.save()

postscript = b'''%!PS
/Helvetica findfont 14 scalefont setfont
[/CIEBasedABC << /MatrixLMN [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505]
  /WhitePoint [0.9505 1 1.089] >>] setcolorspace
0.6706 0.0667 0.3255 setcolor
72 700 moveto (Calibrated words) show
/DeviceRGB setcolorspace 0.0667 0.6706 0.3255 setcolor
72 680 moveto (Device words) show
showpage
'''
subprocess.run(['ps2pdf', '-', folder + '/calibrated.pdf'], input=postscript, check=True)
