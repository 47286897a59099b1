// Swapping colours page by page: each page's content and the forms it draws run through the
// interpreter into the recolouring writer; what changed is written back once every page is read.
#include "PDDocSwapColours.h"

#include "content/internal/ContentInterpreter.h"
#include "cos/internal/CosInternal.h"
#include "internal/RecolourWriter.h"
#include "pd/internal/PDDocInternal.h"
#include "pde/internal/PDEInternal.h"

#include <algorithm>
#include <map>

namespace {

// Forms inside forms deeper than this are not followed.
constexpr size_t kMaxFormDepth = 32;

Affine MatrixOf(QPDFObjectHandle stream) {
  QPDFObjectHandle m = stream.getDict().getKey("/Matrix");
  if (!m.isArray() || m.getArrayNItems() != 6) return Affine();
  double v[6];
  for (int i = 0; i < 6; ++i) {
    QPDFObjectHandle item = m.getArrayItem(i);
    if (!item.isNumber()) return Affine();
    v[i] = item.getNumericValue();
  }
  const Affine matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  return matrix.IsFinite() ? matrix : Affine();
}

class Recolouring {
 public:
  Recolouring(PDDocData& doc, const ColourSwaps& swaps) : doc_(doc), swaps_(swaps) {}

  void Page(int32_t index, QPDFObjectHandle page) {
    page_ = index;
    const ContentSource source = PageContentSource(doc_.shared_from_this(), page, index);
    const ContentResources resources(source.resources, nullptr);
    std::vector<QPDFObjGen> ancestors;
    bool changed = false;
    std::string data = Run(source.data, resources, source.initial, ancestors, changed);
    if (changed) pages_.emplace_back(page, std::move(data));
  }

  // Writes what changed into the document.
  void Apply() {
    QPDF& q = doc_.Q();
    for (auto& [page, data] : pages_) page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, data));
    for (auto& [id, form] : forms_)
      if (form.changed)
        form.stream.replaceStreamData(form.data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }

  std::vector<PDSwappedGlyph> glyphs;

 private:
  struct FormChange {
    QPDFObjectHandle stream;
    std::string data;
    bool changed = false;
  };

  std::string Run(const std::string& data, const ContentResources& resources, const GraphicsState& initial,
                  std::vector<QPDFObjGen>& ancestors, bool& changed) {
    RecolourWriter writer(
        swaps_,
        [&](uint32_t colour, const GlyphCorners& c) {
          PDSwappedGlyph glyph;
          glyph.page = page_;
          glyph.colour = colour;
          ASFixedPoint* corners[4] = {&glyph.cell.tl, &glyph.cell.tr, &glyph.cell.br, &glyph.cell.bl};
          for (int k = 0; k < 4; ++k) *corners[k] = {FloatToASFixed(c.x[k]), FloatToASFixed(c.y[k])};
          glyphs.push_back(glyph);
        },
        [&](const FormEvent& form) { Form(form, ancestors); });
    ContentInterpreter interpreter(writer, [&](const std::string& w) { doc_.AddWarning("content: " + w); },
                                   &ContentFontsOf(doc_));
    interpreter.Run(data, resources, initial);
    changed = writer.Changed();
    return writer.Finish();
  }

  // A form runs in the state of the operator that draws it, through its own matrix, without a clip.
  void Form(const FormEvent& event, std::vector<QPDFObjGen>& ancestors) {
    QPDFObjectHandle stream = CosHandle(event.stream);
    if (!stream.isInitialized() || !stream.isStream()) return;
    const QPDFObjGen id = stream.getObjGen();
    if (ancestors.size() >= kMaxFormDepth || std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
      doc_.AddWarning("content: a form drawn inside itself or nested too deep is left as it is");
      return;
    }
    std::string data;
    try {
      data = ReadStreamData(stream, true);
    } catch (const std::exception& e) {
      doc_.AddWarning(std::string("content: form skipped: ") + e.what());
      return;
    }
    const CosObj own = CosDictGetKeyString(event.stream, "Resources");
    const ContentResources resources(CosObjGetType(own) == CosDict ? own : CosObj(), event.resources);
    GraphicsState initial = event.state ? *event.state : DefaultGraphicsState();
    initial.ctm = MatrixOf(stream).Then(initial.ctm);
    initial.clip = nullptr;
    ancestors.push_back(id);
    bool changed = false;
    std::string written = Run(data, resources, initial, ancestors, changed);
    ancestors.pop_back();
    // Every drawing of a form reads its original stream; the first one's result is kept.
    if (forms_.count(id) == 0) forms_[id] = FormChange{stream, std::move(written), changed};
  }

  PDDocData& doc_;
  const ColourSwaps& swaps_;
  int32_t page_ = 0;
  std::vector<std::pair<QPDFObjectHandle, std::string>> pages_;
  std::map<QPDFObjGen, FormChange> forms_;
};

}  // namespace

std::vector<PDSwappedGlyph> PDDocSwapColours(PDDoc doc, const std::vector<PDColourSwap>& swaps) {
  return PDFLGuard([&] {
    PDDocData& data = DocData(doc);
    ColourSwaps table;
    for (const PDColourSwap& swap : swaps) table.emplace(swap.from & 0xFFFFFF, swap.to & 0xFFFFFF);
    Recolouring recolouring(data, table);
    if (table.empty()) return std::vector<PDSwappedGlyph>();
    const std::vector<QPDFObjectHandle> pages = data.Q().getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) recolouring.Page(static_cast<int32_t>(i), pages[i]);
    recolouring.Apply();
    return std::move(recolouring.glyphs);
  });
}
