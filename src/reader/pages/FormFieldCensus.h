#pragma once
// Two small services of the form reader: a census of an interactive form's field tree, and PDF
// date strings read into local time.
#include <string>

#include "CosObj.h"

class DocumentContext;

// What a field hands its kids: its fully qualified name and its type code (FormFieldTypeCode).
struct FormFieldParent {
  std::string name;
  int type = 0;
};

// 1 "Btn", 2 "Ch", 3 "Tx", 4 "Sig", 0 any other name.
int FormFieldTypeCode(const char* fieldType);

// Counts the field and every field under it; a kid's qualified name is its parent's, ".", and its
// "T" (just "T" under an unnamed parent), its type its "FT" or else its parent's. A tree that
// loops back or runs deeper than any real form stops there, counted. Always true.
bool CountFormFields(CosObj field, const FormFieldParent& parent, DocumentContext* context);

// A time in the machine's local time (daylight saving as the system decides).
struct PdfLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "D:YYYYMMDDHHmmSSOHH'mm'" in local time; false (counted) for text that is no date and for a
// year before 1970.
bool ParsePdfDate(PdfLocalTime* out, const char* date, DocumentContext* context);
