#pragma once
// The fonts a document's pages use.
#include "PDDoc.h"
#include "PDFont.h"

#include <cstdint>

// Called once per font; the handle is valid during the call. Returns false to stop.
using PDFontEnumProc = bool (*)(PDFont font, void* clientData);

// Every distinct font of pages firstPage..lastPage (zero-based, inclusive): in their resources, and
// in the resources of the forms, patterns and Type 3 fonts they draw, however deep (a resource
// reached again is not walked again). Dictionaries that are no fonts are passed over.
void PDDocEnumFonts(PDDoc doc, int32_t firstPage, int32_t lastPage, PDFontEnumProc proc, void* clientData,
                    void* progressMonitor, void* progressClientData);

// Told which page (zero-based) the fonts that follow are met on, before each page's walk.
using PDFontPageProc = void (*)(int32_t pageIndex, void* clientData);

// The same walk, telling the pages as it goes: a font on several pages comes with the first.
void PDDocEnumFontsByPage(PDDoc doc, int32_t firstPage, int32_t lastPage, PDFontPageProc pageProc,
                          PDFontEnumProc proc, void* clientData);
