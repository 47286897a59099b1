// readerdump [--stages] [--layout TYPE] file.pdf [first-page [last-page]]: the page objects of the
// pages (1-based) as the page reader makes them, one per line, in page twips. Without --layout the
// objects are printed as read; with it, after the layout stages for output type TYPE (0 RTF, 1 Word,
// 2 text, 3 HTML, 5 Excel, 6 EPUB, 7 MOBI), domains with their children indented; --stages prints
// them after every stage too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ASText.h"
#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "PDDoc.h"
#include "PDFImage.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "PageReader.h"

namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void PrintObject(PDFObject* o, int depth) {
  PDFRect r;
  GetQuadRect(o->Quad(), &r);
  std::printf("%*s", 2 * depth, "");
  switch (o->GetType()) {
    case PDFOBJ_TEXTRUN: {
      auto* run = static_cast<PDFTextRun*>(o);
      std::printf("text %d %d %d %d size %d orientation %d colour %06X \"%s\"%s\n", r.left, r.top, r.right, r.bottom,
                  run->fontSizeTwips, run->orientation, run->textColor & 0xFFFFFF, Utf8(run->text).c_str(),
                  run->GetPrev() != nullptr ? " chained" : "");
      break;
    }
    case PDFOBJ_SHAPE: {
      auto* shape = static_cast<PDFShape*>(o);
      std::printf("shape %d %d %d %d op %d fill %d stroke %d segments %d\n", r.left, r.top, r.right, r.bottom,
                  shape->GetPaintOp(), shape->GetFillColor(), shape->GetStrokeColor(), shape->GetSegmentCount());
      break;
    }
    case PDFOBJ_IMAGE: {
      PDF_IMAGE_DATA* data = static_cast<PDFImage*>(o)->GetImageData();
      std::printf("image %d %d %d %d pixels %d %d format %d\n", r.left, r.top, r.right, r.bottom,
                  data ? data->width : 0, data ? data->height : 0, data ? data->format : -1);
      break;
    }
    case PDFOBJ_DOMAIN:
    case PDFOBJ_TABLE: {
      auto* domain = static_cast<PDFObjectDomain*>(o);
      std::printf("%s %d %d %d %d frame %d children %d%s%s role %d\n", o->GetType() == PDFOBJ_TABLE ? "table" : "domain",
                  r.left, r.top, r.right, r.bottom, domain->HasFrame() ? 1 : 0, domain->GetChildCount(),
                  domain->IsFlowing() ? " flowing" : "", o->IsAnchored() ? " anchored" : "", int(domain->GetFlowRole()));
      for (int i = 0; i < domain->GetChildCount(); ++i)
        if (PDFObject* child = domain->GetChild(i)) PrintObject(child, depth + 1);
      break;
    }
    default: std::printf("object %d\n", int(o->GetType())); break;
  }
}

// With --stages, the page's domains after every layout stage.
class StageContext : public DocumentContext {
 public:
  void TraceStage(const char* label) override {
    if (root == nullptr || label == nullptr || *label == 0) return;
    std::printf("== after %s\n", label);
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (PDFObject* o = root->GetChild(i)) PrintObject(o, 1);
  }
  PDFObjectDomain* root = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  int layoutType = -1;
  bool stages = false;
  if (arg < argc && std::strcmp(argv[arg], "--stages") == 0) {
    stages = true;
    ++arg;
  }
  if (arg + 1 < argc && std::strcmp(argv[arg], "--layout") == 0) {
    layoutType = std::atoi(argv[arg + 1]);
    arg += 2;
  }
  if (arg >= argc) {
    std::fprintf(stderr, "usage: readerdump [--stages] [--layout TYPE] file.pdf [first-page [last-page]]\n");
    return 2;
  }
  const std::string path = argv[arg];
  PDDoc doc = nullptr;
  std::string detail;
  if (PDFLTry([&] {
        ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
        doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
      }, &detail) != kASErrNone) {
    std::fprintf(stderr, "readerdump: %s\n", detail.c_str());
    return 1;
  }
  StageContext context;
  if (layoutType >= 0) {
    context.Options().outputType = static_cast<PDFDocumentOutputType>(layoutType);
    // The conversions measure text by the installed fonts, found before the first page.
    CFontEnumerator::Instance().ScanInstalledFonts(nullptr);
  }
  int status = 0;
  {
    PageReader reader(&context);
    reader.SetDocument(doc);
    if (stages) context.root = &reader.RootDomain();
    const int32_t pages = PDDocGetNumPages(doc);
    const int first = arg + 1 < argc ? std::atoi(argv[arg + 1]) : 1;
    const int last = arg + 2 < argc ? std::atoi(argv[arg + 2]) : (arg + 1 < argc ? first : pages);
    for (int p = std::max(first, 1); p <= std::min(last, pages); ++p) {
      int width = 0, height = 0;
      PageMargins given{1440, 1440, 1440, 1440};
      PageMargins found;
      // Plain text is laid out without margins, as its export reads pages.
      const bool text = layoutType == PDFOUT_TEXT;
      const bool read = layoutType >= 0 ? reader.ReadPage(p - 1, &width, &height, text ? nullptr : &given,
                                                          text ? nullptr : &found)
                                        : reader.ReadPageObjects(p - 1, &width, &height);
      if (!read) {
        std::printf("page %d unreadable\n", p);
        status = 1;
        continue;
      }
      std::printf("page %d %d %d\n", p, width, height);
      PDFObjectDomain& root = reader.RootDomain();
      for (int i = 0; i < root.GetChildCount(); ++i)
        if (PDFObject* o = root.GetChild(i)) PrintObject(o, 1);
      for (int i = 0; i < root.GetLinkCount(); ++i) {
        tLink link;
        if (root.GetLink(i, &link))
          std::printf("  link %d %d %d %d %s\n", link.left, link.top, link.right, link.bottom, link.target);
      }
    }
    reader.SetDocument(nullptr);
  }
  PDDocClose(doc);
  return status;
}
