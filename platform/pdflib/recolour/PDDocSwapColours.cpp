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
#include <string>
#include <unordered_map>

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

// What a stream a form draws depends on, besides its own bytes: the colours and text state it
// starts with, and where its names are looked up (its own resources, then its callers').
void PutBytes(std::string& key, const void* data, size_t size) { key.append(static_cast<const char*>(data), size); }

void PutColour(std::string& key, const ColourState& colour) {
  PutBytes(key, &colour.family, sizeof colour.family);
  PutBytes(key, &colour.components, sizeof colour.components);
  const size_t count = colour.values.size();
  PutBytes(key, &count, sizeof count);
  PutBytes(key, colour.values.data(), count * sizeof(double));
}

std::string StateKey(const GraphicsState& state) {
  std::string key;
  PutColour(key, state.fill);
  PutColour(key, state.stroke);
  const TextState& t = state.text;
  for (double v : {t.charSpacing, t.wordSpacing, t.horizontalScale, t.leading, t.fontSize, t.rise}) PutBytes(key, &v, sizeof v);
  PutBytes(key, &t.renderMode, sizeof t.renderMode);
  const void* font = t.font.get();
  PutBytes(key, &font, sizeof font);
  return key;
}

// Which resource dictionary this is, as long as the document is open; one written within the
// dictionary of its page or form is told by its owner.
std::string ResourcesKey(const CosObj& dict, const std::string& owner) {
  if (CosObjGetType(dict) != CosDict) return "-";
  QPDFObjectHandle handle = CosHandle(dict);
  if (handle.isIndirect()) return std::to_string(handle.getObjectID()) + "," + std::to_string(handle.getGeneration());
  return owner;
}

// A glyph as a stream draws it, in the space of the stream's initial CTM's target.
struct FoundGlyph {
  uint32_t colour = 0;
  GlyphCorners cell{};
};

class Recolouring {
 public:
  Recolouring(PDDocData& doc, const ColourSwaps& swaps, const PDSwapBounds& bounds)
      : doc_(doc), swaps_(swaps), bounds_(bounds) {}

  void Page(int32_t index, QPDFObjectHandle page) {
    Halt();
    page_ = index;
    const ContentSource source = PageContentSource(doc_.shared_from_this(), page, index);
    const ContentResources resources(source.resources, nullptr);
    std::vector<QPDFObjGen> ancestors;
    bool changed = false;
    std::vector<FoundGlyph> found;
    std::string data = Run(source.data, resources, ResourcesKey(source.resources, "p" + std::to_string(index)), source.initial, ancestors, changed, found);
    Halt();
    if (changed) pages_.emplace_back(page, std::move(data));
    for (const FoundGlyph& f : found) {
      PDSwappedGlyph glyph;
      glyph.page = page_;
      glyph.colour = f.colour;
      ASFixedPoint* corners[4] = {&glyph.cell.tl, &glyph.cell.tr, &glyph.cell.br, &glyph.cell.bl};
      for (int k = 0; k < 4; ++k) *corners[k] = {FloatToASFixed(f.cell.x[k]), FloatToASFixed(f.cell.y[k])};
      glyphs.push_back(glyph);
    }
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

  // The interpreter goes on past an operator that fails: a bound reached only makes the rest of the
  // work do nothing, and the page raises it once its streams are done.
  bool Bounded() {
    if (!halted_ && bounds_.stop && bounds_.stop()) halted_ = "stopped";
    return halted_ != nullptr;
  }
  void Halt() {
    if (Bounded()) ASRaise(kASErrLimit, std::string("the colours were not swapped: ") + halted_);
  }

  // Every glyph kept counts, those kept for a form's later drawings too.
  void Keep(std::vector<FoundGlyph>& found, const FoundGlyph& glyph) {
    if (halted_ || (kept_ % 4096 == 0 && Bounded())) return;
    if (++kept_ > bounds_.maxGlyphs) {
      halted_ = "too many glyphs in them";
      return;
    }
    found.push_back(glyph);
  }

  std::string Run(const std::string& data, const ContentResources& resources, const std::string& resourcesKey,
                  const GraphicsState& initial, std::vector<QPDFObjGen>& ancestors, bool& changed,
                  std::vector<FoundGlyph>& found) {
    RecolourWriter writer(
        swaps_, [&](uint32_t colour, const GlyphCorners& c) { Keep(found, {colour, c}); },
        [&](const FormEvent& form) { Form(form, resourcesKey, ancestors, found); });
    ContentInterpreter interpreter(writer, [&](const std::string& w) { doc_.AddWarning("content: " + w); },
                                   &ContentFontsOf(doc_));
    interpreter.Run(data, resources, initial);
    changed = writer.Changed();
    return writer.Finish();
  }

  // A form runs in the state of the operator that draws it, through its own matrix, without a
  // clip. It is read once for each state and resources it is drawn with: its glyphs are kept in
  // its caller's space and put where each drawing puts them.
  void Form(const FormEvent& event, const std::string& callerResources, std::vector<QPDFObjGen>& ancestors,
            std::vector<FoundGlyph>& found) {
    if (Bounded()) return;
    QPDFObjectHandle stream = CosHandle(event.stream);
    if (!stream.isInitialized() || !stream.isStream()) return;
    const QPDFObjGen id = stream.getObjGen();
    if (ancestors.size() >= kMaxFormDepth || std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
      doc_.AddWarning("content: a form drawn inside itself or nested too deep is left as it is");
      return;
    }
    const std::string form = "f" + std::to_string(id.getObj()) + "," + std::to_string(id.getGen());
    const CosObj own = CosDictGetKeyString(event.stream, "Resources");
    const std::string resourcesKey = callerResources + "/" + ResourcesKey(own, form);
    GraphicsState initial = event.state ? *event.state : DefaultGraphicsState();
    const Affine drawnAt = initial.ctm;
    std::string key = form + " " + resourcesKey + " ";
    key += StateKey(initial);
    auto drawing = drawings_.find(key);
    if (drawing == drawings_.end()) {
      std::string data;
      try {
        data = ReadStreamData(stream, true);
      } catch (const std::exception& e) {
        doc_.AddWarning(std::string("content: form skipped: ") + e.what());
        return;
      }
      const ContentResources resources(CosObjGetType(own) == CosDict ? own : CosObj(), event.resources);
      initial.ctm = MatrixOf(stream);
      initial.clip = nullptr;
      ancestors.push_back(id);
      bool changed = false;
      std::vector<FoundGlyph> mine;
      std::string written = Run(data, resources, resourcesKey, initial, ancestors, changed, mine);
      ancestors.pop_back();
      // Every drawing of a form reads its original stream; the first one's result is kept.
      if (forms_.count(id) == 0) forms_[id] = FormChange{stream, std::move(written), changed};
      drawing = drawings_.emplace(std::move(key), std::move(mine)).first;
    }
    for (const FoundGlyph& glyph : drawing->second) {
      FoundGlyph placed{glyph.colour, {}};
      for (int k = 0; k < 4; ++k) drawnAt.Apply(glyph.cell.x[k], glyph.cell.y[k], placed.cell.x[k], placed.cell.y[k]);
      Keep(found, placed);
    }
  }

  PDDocData& doc_;
  const ColourSwaps& swaps_;
  const PDSwapBounds& bounds_;
  int32_t page_ = 0;
  size_t kept_ = 0;
  const char* halted_ = nullptr;
  std::vector<std::pair<QPDFObjectHandle, std::string>> pages_;
  std::map<QPDFObjGen, FormChange> forms_;
  // The glyphs of each form as drawn in one state with one set of resources.
  std::unordered_map<std::string, std::vector<FoundGlyph>> drawings_;
};

}  // namespace

std::vector<PDSwappedGlyph> PDDocSwapColours(PDDoc doc, const std::vector<PDColourSwap>& swaps, const PDSwapBounds& bounds) {
  return PDFLGuard([&] {
    PDDocData& data = DocData(doc);
    ColourSwaps table;
    for (const PDColourSwap& swap : swaps) table.emplace(swap.from & 0xFFFFFF, swap.to & 0xFFFFFF);
    Recolouring recolouring(data, table, bounds);
    if (table.empty()) return std::vector<PDSwappedGlyph>();
    const std::vector<QPDFObjectHandle> pages = data.Q().getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) recolouring.Page(static_cast<int32_t>(i), pages[i]);
    recolouring.Apply();
    return std::move(recolouring.glyphs);
  });
}
