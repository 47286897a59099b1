#include "LayoutKit.h"

#include <cstdio>
#include <mutex>

#include "PDFImageData.h"
#include "PDFTable.h"

namespace {

struct FontStore {
  std::mutex lock;
  std::vector<std::unique_ptr<PDFFont>> fonts;
};

FontStore& Fonts() {
  static FontStore store;
  return store;
}

struct ImageStore {
  std::mutex lock;
  std::vector<PDF_IMAGE_DATA*> records;
  ~ImageStore() {
    for (PDF_IMAGE_DATA* r : records) freeimagedata(r);
  }
};

ImageStore& Images() {
  static ImageStore store;
  return store;
}

ASFixed PointsOfTwips(int twips) { return static_cast<ASFixed>(static_cast<int64_t>(twips) * 65536 / 20); }

void SetRectQuad(PDFObject* o, int x, int y, int w, int h) {
  PDFPoint* q = o->Quad();
  q[0] = {x, y};
  q[1] = {x + w, y};
  q[2] = {x + w, y + h};
  q[3] = {x, y + h};
  o->UpdateBounds();
}

PDFPathSegment Segment(int32_t kind, std::initializer_list<PDFPoint> points) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = static_cast<int32_t>(points.size());
  int i = 0;
  for (PDFPoint p : points) s.pagePoints[i++] = p;
  return s;
}

void StyleShape(PDFShape* s, int32_t fill, int32_t stroke, int32_t widthEMU) {
  int32_t op = 0;
  if (fill != -1) op |= PDFPAINT_FILL;
  if (stroke != -1) op |= PDFPAINT_STROKE;
  s->SetPaintOp(op);
  PDFGraphicState gs;
  gs.SetFillColor(fill, fill != -1 ? 1 : 0);
  gs.SetStrokeColor(stroke, stroke != -1 ? 1 : 0);
  gs.MarkSet();
  s->SetGraphicState(&gs, fixedOne, fixedOne);
  s->SetFillColor(fill);
  s->SetStrokeColor(stroke);
  s->SetLineWidth(widthEMU);
}

}  // namespace

PDFFont* KitFont() {
  static PDFFont* font = KitFont(SyntheticFontMetrics{});
  return font;
}

PDFFont* KitFont(const SyntheticFontMetrics& metrics) {
  FontStore& store = Fonts();
  std::lock_guard<std::mutex> guard(store.lock);
  store.fonts.push_back(PDFFont::CreateSynthetic(metrics));
  return store.fonts.back().get();
}

int RunWidth(const std::u16string& text, const RunOptions& options) {
  PDFFont* font = options.font != nullptr ? options.font : KitFont();
  const double em = font->GetTextWidth(text, false, false);
  return static_cast<int>(em * options.size + 0.5);
}

PDFTextRun* MakeRun(const std::u16string& text, int x, int baseline, const RunOptions& options) {
  auto* r = new PDFTextRun();
  PDFFont* font = options.font != nullptr ? options.font : KitFont();
  double ascent = 0.8, descent = -0.2, gap = 0;
  font->GetInstalledMetrics(&ascent, &descent, &gap);
  const int size = options.size;
  const int w = RunWidth(text, options);
  const int up = static_cast<int>(ascent * size), down = static_cast<int>(-descent * size);
  r->text = text;
  r->font = font;
  r->orientation = options.orientation;
  r->origin = {x, baseline};
  r->fontSizeTwips = size;
  r->fontSize = r->fontWidth = PointsOfTwips(size);
  r->textMatrix = ASFixedMatrix{r->fontSize, 0, 0, r->fontSize, 0, 0};
  r->horizontalScaling = 100 * 65536;
  r->spaceWidthTwips = static_cast<int32_t>(font->GetTextWidth(u" ", false, false) * size + 0.5);
  r->spaceWidth = PointsOfTwips(r->spaceWidthTwips);
  r->renderMode = 0;
  r->filled = 1;
  r->textColor = options.colour;
  r->isProtected = options.isProtected;
  r->SetFillColor(options.colour);
  PDFPoint* q = r->Quad();
  switch (options.orientation) {
    case 1:  // down the page: the glyphs' tops face +x
      q[0] = {x + up, baseline};
      q[1] = {x + up, baseline + w};
      q[2] = {x - down, baseline + w};
      q[3] = {x - down, baseline};
      break;
    case 2:  // up the page: the glyphs' tops face -x
      q[0] = {x - up, baseline};
      q[1] = {x - up, baseline - w};
      q[2] = {x + down, baseline - w};
      q[3] = {x + down, baseline};
      break;
    default:
      q[0] = {x, baseline - up};
      q[1] = {x + w, baseline - up};
      q[2] = {x + w, baseline + down};
      q[3] = {x, baseline + down};
      break;
  }
  if (options.rotatedQuad) {
    for (int i = 0; i < 4; ++i) r->rotatedQuad[i] = q[i];
    r->hasRotatedQuad = true;
  }
  r->UpdateBounds();
  r->UpdateTextBox();
  return r;
}

PDFShape* MakeRect(int x, int y, int w, int h, int32_t fill, int32_t stroke, int32_t widthEMU) {
  auto* s = new PDFShape();
  s->AddSegment(Segment(PDFSEG_RECT, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}), true);
  StyleShape(s, fill, stroke, widthEMU);
  SetRectQuad(s, x, y, w, h);
  return s;
}

PDFShape* MakeRectPath(int x, int y, int w, int h, int32_t fill, int32_t stroke, int32_t widthEMU) {
  auto* s = new PDFShape();
  s->AddSegment(Segment(PDFSEG_MOVETO, {{x, y}}), true);
  s->AddSegment(Segment(PDFSEG_LINETO, {{x + w, y}}), true);
  s->AddSegment(Segment(PDFSEG_LINETO, {{x + w, y + h}}), true);
  s->AddSegment(Segment(PDFSEG_LINETO, {{x, y + h}}), true);
  s->AddSegment(Segment(PDFSEG_CLOSEPATH, {}), true);
  StyleShape(s, fill, stroke, widthEMU);
  SetRectQuad(s, x, y, w, h);
  return s;
}

PDFShape* MakeLine(int x1, int y1, int x2, int y2, int32_t colour, int32_t widthEMU) {
  auto* s = new PDFShape();
  s->AddSegment(Segment(PDFSEG_MOVETO, {{x1, y1}}), true);
  s->AddSegment(Segment(PDFSEG_LINETO, {{x2, y2}}), true);
  StyleShape(s, -1, colour, widthEMU);
  SetRectQuad(s, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
  return s;
}

PDFImage* MakeImage(int x, int y, int w, int h, bool grey) {
  auto* data = new PDF_IMAGE_DATA();
  data->width = 8;
  data->height = 8;
  data->grey = grey;
  {
    ImageStore& store = Images();
    std::lock_guard<std::mutex> guard(store.lock);
    store.records.push_back(data);
  }
  auto* image = new PDFImage();
  image->SetImageData(data);
  SetRectQuad(image, x, y, w, h);
  return image;
}

PDFObjectDomain* MakeDomain(const PDFRect& rect, std::initializer_list<PDFObject*> children, int pageWidth,
                            int pageHeight) {
  auto* d = new PDFObjectDomain();
  d->SetPageFrame(rect, pageWidth, pageHeight, 1.0);
  for (PDFObject* o : children) d->AddChild(o);
  return d;
}

TestPage::TestPage(PDFDocumentOutputType type, int width, int height)
    : root_(std::make_unique<PDFObjectDomain>()), width_(width), height_(height) {
  context_.Options().outputType = type;
  root_->SetDocument(&context_);
  root_->SetPageFrame(PDFRect{0, 0, width, height}, width, height, 1.0);
}

void Chain(std::initializer_list<PDFObject*> objects) {
  PDFObject* prev = nullptr;
  for (PDFObject* o : objects) {
    if (prev != nullptr) prev->LinkNext(o);
    prev = o;
  }
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

std::string ChainText(PDFTextRun* head, const char* separator) {
  std::string text;
  int steps = 0;
  for (PDFTextRun* r = head; r != nullptr && steps < 100000; r = r->NextRun(), ++steps) {
    if (r != head) text += separator;
    text += Utf8(r->text);
  }
  return text;
}

std::vector<std::string> Chains(PDFObjectDomain& domain, const char* separator) {
  std::vector<std::string> out;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_TEXTRUN) || o->GetPrev() != nullptr) continue;
    out.push_back(ChainText(static_cast<PDFTextRun*>(o), separator));
  }
  return out;
}

std::string RectText(const PDFRect& r) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "[%d,%d,%d,%d]", r.left, r.top, r.right, r.bottom);
  return buffer;
}

std::string RunFlags(PDFTextRun* head) {
  std::string flags;
  int steps = 0;
  for (PDFTextRun* r = head; r != nullptr && steps < 100000; r = r->NextRun(), ++steps) {
    std::string f;
    if (r->underline) f += 'U';
    if (r->strikeThrough) f += 'K';
    if (r->superscript) f += '^';
    if (r->subscript) f += '_';
    if (r->fakeBold) f += 'B';
    if (r->shadow) f += 'S';
    if (r->oversized) f += 'O';
    flags += (r != head ? "|" : "") + f;
  }
  return flags.find_first_not_of('|') == std::string::npos ? std::string() : " [" + flags + "]";
}

void Dump(PDFObjectDomain& domain, int depth, std::string& out);

// Each cell in creation order: its place, grid position and spans when they differ from the
// defaults, its shading, then its content.
void DumpCells(PDFTable& table, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (int i = 0; i < table.GetCellCount(); ++i) {
    CTableCell* c = table.GetCellAt(i);
    std::string line = indent + "cell " + std::to_string(c->GetRow()) + "." + std::to_string(c->GetIndexInRow());
    if (c->GetGridRow() != 0 || c->GetGridColumn() != 0)
      line += " grid=" + std::to_string(c->GetGridRow()) + "," + std::to_string(c->GetGridColumn());
    if (c->GetRowSpan() != 1 || c->GetColumnSpan() != 1)
      line += " span=" + std::to_string(c->GetRowSpan()) + "x" + std::to_string(c->GetColumnSpan());
    if (c->IsMergeContinuation()) line += " continued";
    if (c->GetDomain()->GetFillColor() != -1) {
      char buffer[24];
      std::snprintf(buffer, sizeof buffer, " fill=%06X", c->GetDomain()->GetFillColor() & 0xFFFFFF);
      line += buffer;
    }
    out += line + "\n";
    Dump(*c->GetDomain(), depth + 1, out);
  }
}

void Dump(PDFObjectDomain& domain, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr) {
      out += indent + "null\n";
      continue;
    }
    const std::string deleted = o->IsDeleted() ? " deleted" : "";
    switch (o->GetType()) {
      case PDFOBJ_TEXTRUN: {
        auto* r = static_cast<PDFTextRun*>(o);
        if (r->GetPrev() != nullptr && r->GetPrev()->GetParent() == &domain) break;
        out += indent + (r->GetPrev() != nullptr ? "run \"" : "line \"") + ChainText(r, "|") + "\"" + RunFlags(r) +
               deleted + "\n";
        break;
      }
      case PDFOBJ_SHAPE: {
        auto* s = static_cast<PDFShape*>(o);
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, " fill=%06X stroke=%06X op=%d", s->GetFillColor() & 0xFFFFFF,
                      s->GetStrokeColor() & 0xFFFFFF, s->GetPaintOp());
        out += indent + "shape " + RectText(s->GetBounds()) + buffer + (s->GetPrev() ? " linked" : "") + deleted + "\n";
        break;
      }
      case PDFOBJ_IMAGE:
        out += indent + "image " + RectText(o->GetBounds()) + deleted + "\n";
        break;
      case PDFOBJ_TABLE: {
        auto* t = static_cast<PDFTable*>(o);
        out += indent + "table rows=" + std::to_string(t->GetRowCount()) + " cells=" +
               std::to_string(t->GetCellCount()) + deleted + "\n";
        Dump(*t, depth + 1, out);
        DumpCells(*t, depth + 1, out);
        break;
      }
      case PDFOBJ_DOMAIN: {
        auto* d = static_cast<PDFObjectDomain*>(o);
        std::string flags;
        if (d->IsFlowing()) flags += " flowing";
        if (d->IsDropCap()) flags += " dropcap";
        if (d->HasFrame()) flags += " frame";
        out += indent + "domain " + RectText(d->GetRect()) + flags + deleted + "\n";
        Dump(*d, depth + 1, out);
        break;
      }
      default:
        out += indent + "object\n";
        break;
    }
  }
}

}  // namespace

std::vector<std::string> ChainTexts(PDFObjectDomain& domain) { return Chains(domain, "|"); }

std::vector<std::string> LineTexts(PDFObjectDomain& domain) { return Chains(domain, ""); }

std::string DumpTree(PDFObjectDomain& domain) {
  std::string out;
  Dump(domain, 0, out);
  return out;
}

LayoutPage PageOf(TestPage& page) {
  LayoutPage p;
  p.root = &page.Root();
  p.context = &page.Context();
  p.width = page.Width();
  p.height = page.Height();
  return p;
}
