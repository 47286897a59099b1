# Prints the glyph name of every code of the simple-font encodings as reportlab knows them, and the
# Latin character set as pdfminer.six transcribed it:
#   enc <encoding> <code> <name>
#   latin <name> <std> <mac> <win> <pdf>     (-1 for none)
import importlib

for ours, theirs in [("standard", "standard"), ("macroman", "macroman"), ("winansi", "winansi"),
                     ("pdfdoc", "pdfdoc"), ("symbol", "symbol"), ("zapfdingbats", "zapfdingbats")]:
    module = importlib.import_module("reportlab.pdfbase._fontdata_enc_" + theirs)
    table = [v for v in vars(module).values() if isinstance(v, (list, tuple)) and len(v) == 256][0]
    for code, name in enumerate(table):
        if name:
            print("enc", ours, code, name)

from pdfminer import latin_enc
for row in latin_enc.ENCODING:
    print("latin", row[0], *[-1 if c is None else c for c in row[1:]])
