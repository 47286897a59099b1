// Table and text-box detection. Not built yet: no table or text box is found.
#include "PDFObjectDomain.h"

bool PDFObjectDomain::DetectTablesAndTextBoxes() { return false; }
