# Made protected.doc and protected.xls (password "secret") from twopages.docx and sheet.xlsx through
# the suite's own Python bridge (python3-uno, not needed by the tests):
#   soffice --headless --accept="pipe,name=fx;urp;" &
#   python3 make_protected.py twopages.docx protected.doc "MS Word 97" sheet.xlsx protected.xls "MS Excel 97"
import sys, time, uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p

local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(100):
    try:
        ctx = resolver.resolve("uno:pipe,name=fx;urp;StarOffice.ComponentContext"); break
    except Exception:
        time.sleep(0.2)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
for source, target, filt in zip(sys.argv[1::3], sys.argv[2::3], sys.argv[3::3]):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0, (prop("Hidden", True),))
    doc.storeToURL(uno.systemPathToFileUrl(target), (prop("FilterName", filt), prop("Password", "secret")))
    doc.close(True)
desktop.terminate()
