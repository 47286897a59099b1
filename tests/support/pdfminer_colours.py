# A colour as pdfminer keeps it in a graphic state (a number, or a tuple of one or three or more
# components from 0 to 1) as (r, g, b) from 0 to 255; black when there is none.
def rgb(c):
    if c is None:
        return (0, 0, 0)
    if isinstance(c, (int, float)):
        c = (c, c, c)
    if len(c) == 1:
        c = (c[0], c[0], c[0])
    return tuple(int(round(v * 255)) for v in c[:3])
