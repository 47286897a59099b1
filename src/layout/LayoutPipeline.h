#pragma once
// The fixed sequence of layout stages that turns a page's root domain into regions, columns, text
// boxes, tables, lines and paragraphs, with the page reader's own steps in their places.
#include "ASFixed.h"
#include "PageReaderHooks.h"

class DocumentContext;
class PDFObjectDomain;
struct PageMargins;

struct LayoutPage {
  PDFObjectDomain* root = nullptr;        // the page's objects, framed on the page
  PDFObjectDomain* clipDomain = nullptr;  // the page's clip containers, or null
  DocumentContext* context = nullptr;     // options, output type, statistics
  const ASFixedMatrix* twipsMatrix = nullptr;  // into page twips; null when the objects are in twips
  int width = 0;   // twips
  int height = 0;  // twips
};

// Runs every stage on page.root. With margins (the reader's text margins, which GetContentBounds
// updates), the lines are fitted, indented and grouped into paragraphs within them. False only
// without a root domain.
bool RunLayoutPipeline(const LayoutPage& page, PageReaderHooks& hooks, PageMargins* margins);
