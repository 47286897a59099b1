// Builds content elements from what the interpreter reports: the first of its consumers.
#include "content/internal/ContentInterpreter.h"
#include "internal/PDEInternal.h"

#include "cos/internal/StreamFilters.h"
#include "pd/internal/PDDocInternal.h"

#include <memory>

namespace {

class ElementBuilder : public ContentSink {
 public:
  ElementBuilder(const std::shared_ptr<const ContentSource>& source, const ContentResources& resources)
      : source_(source), doc_(*source->doc), resources_(resources) {
    root_ = PDERef<PDEObjectRec>::Adopt(new PDEContentRec());
    open_.push_back(static_cast<PDEContentRec*>(root_.get()));
  }

  PDERef<PDEObjectRec> Take() {
    FlushText();
    return root_;
  }

  void PaintPath(const ContentOp& op, const PathEvent& path) override {
    // "n" draws nothing: its path lives on only in the clip.
    if (path.paintOp == 0 || path.words->empty()) return;
    // Owned from the start: running out of memory halfway leaks nothing.
    auto rec = std::make_unique<PDEPathRec>();
    Place(*rec, path.state, op.index);
    rec->words = *path.words;
    rec->paintOp = path.paintOp;
    Append(rec.release());
  }

  void BeginText(const ContentOp& op, const StatePtr& state) override {
    FlushText();
    textState_ = state;
    inText_ = true;
  }

  void ShowText(const ContentOp& op, const TextEvent& event) override {
    if (event.glyphs->empty()) return;
    if (!text_) StartTextElement(op.index);
    AddRun(*text_.get(), event.state, *event.glyphs, op.index);
  }

  void EndText(const ContentOp&) override {
    FlushText();
    inText_ = false;
  }

  void DrawImage(const ContentOp& op, const ImageEvent& event) override {
    auto rec = std::make_unique<PDEImageRec>();
    Place(*rec, event.state, op.index);
    if (CosObjGetType(event.stream) == CosStream) {
      rec->stream = event.stream;
    } else {
      rec->inlineDict = ExpandInlineImageDict(*op.inlineDict);
      rec->inlineData = std::string(op.inlineData);
      rec->resources = event.resources ? event.resources->Dict() : CosObj();
    }
    Append(rec.release());
  }

  void DrawForm(const ContentOp& op, const FormEvent& event) override {
    auto rec = std::make_unique<PDEFormRec>();
    Place(*rec, event.state, op.index);
    rec->stream = event.stream;
    rec->name = event.name;
    rec->fallbackResources.push_back(source_->resources);
    for (const CosObj& r : source_->fallbackResources) rec->fallbackResources.push_back(r);
    rec->ancestors = source_->ancestors;
    Append(rec.release());
  }

  void PaintShading(const ContentOp& op, const ShadingEvent& event) override {
    auto rec = std::make_unique<PDEShadingRec>();
    Place(*rec, event.state, op.index);
    rec->shading = event.shading;
    Append(rec.release());
  }

  void BeginMarked(const ContentOp& op, const MarkedEvent& event) override {
    // A marked sequence inside a text object splits it: containers hold whole elements.
    FlushText();
    auto owned = std::make_unique<PDEContainerRec>();
    owned->doc = source_->doc;
    owned->origin = Origin(op.index);
    owned->tag = ASAtomFromString(event.context->tag.c_str());
    owned->dict = event.context->properties;
    owned->content = PDERef<PDEObjectRec>::Adopt(new PDEContentRec());
    PDEContainerRec* rec = owned.release();
    Append(rec);
    open_.push_back(static_cast<PDEContentRec*>(rec->content.get()));
    containerOps_.push_back(op.index);
  }

  void EndMarked(const ContentOp&) override {
    FlushText();
    if (open_.size() > 1) {
      open_.pop_back();
      containerOps_.pop_back();
    }
  }

 private:
  ElementOrigin Origin(int64_t opIndex) const {
    ElementOrigin o;
    o.source = source_;
    o.opIndex = opIndex;
    o.containerOp = containerOps_.empty() ? -1 : containerOps_.back();
    return o;
  }

  void Place(PDEElementRec& rec, const StatePtr& state, int64_t opIndex) {
    rec.doc = source_->doc;
    rec.matrix = state->ctm.ToFixed();
    rec.state = state;
    rec.gstate = GState(state);
    rec.clip = ClipFor(state->clip);
    rec.origin = Origin(opIndex);
  }

  void Append(PDEObjectRec* rec) {
    open_.back()->elements.push_back(PDERef<PDEObjectRec>::Adopt(rec));
  }

  GStatePtr GState(const StatePtr& state) {
    auto it = states_.find(state.get());
    if (it != states_.end()) return it->second.second;
    GStatePtr record = MakeGStateRecord(doc_, *state, &resources_);
    states_.emplace(state.get(), std::make_pair(state, record));
    return record;
  }

  void StartTextElement(int64_t opIndex) {
    // Text shown outside BT/ET has no text object of its own: the interpreter opened one.
    if (!textState_) return;
    auto rec = std::make_unique<PDETextRec>();
    Place(*rec, textState_, opIndex);
    text_ = PDERef<PDEObjectRec>::Adopt(rec.release());
  }

  void AddRun(PDEObjectRec& element, const StatePtr& state, const std::vector<GlyphRecord>& glyphs, int64_t opIndex) {
    auto& text = static_cast<PDETextRec&>(element);
    TextRun run;
    run.font = InternFont(doc_, state->text.fontDict);
    run.state = state;
    run.gstate = GState(state);
    run.firstChar = static_cast<int32_t>(text.glyphs.size());
    run.numChars = static_cast<int32_t>(glyphs.size());
    run.opIndex = opIndex;
    const int32_t runIndex = static_cast<int32_t>(text.runs.size());
    text.runs.push_back(std::move(run));
    text.glyphs.insert(text.glyphs.end(), glyphs.begin(), glyphs.end());
    text.glyphRun.insert(text.glyphRun.end(), glyphs.size(), runIndex);
  }

  void FlushText() {
    if (text_) Append(text_.Release());
    text_ = PDERef<PDEObjectRec>();
  }

  // One clip object per clip node: elements under an unchanged clip share it.
  PDERef<PDEObjectRec> ClipFor(const ClipPtr& node) {
    if (!node) return {};
    auto it = clips_.find(node.get());
    if (it != clips_.end()) return it->second.second;
    auto* rec = new PDEClipRec();
    PDERef<PDEObjectRec> clip = PDERef<PDEObjectRec>::Adopt(rec);
    rec->node = node;
    if (node->parent) {
      PDERef<PDEObjectRec> parent = ClipFor(node->parent);
      rec->elements = static_cast<PDEClipRec*>(parent.get())->elements;
    }
    rec->elements.push_back(ClipElement(node->entry));
    clips_.emplace(node.get(), std::make_pair(node, clip));
    return clip;
  }

  PDERef<PDEObjectRec> ClipElement(const ClipEntry& entry) {
    PDERef<PDEObjectRec> element;
    if (entry.kind == ClipEntry::Kind::path) {
      auto path = std::make_unique<PDEPathRec>();
      path->doc = source_->doc;
      path->matrix = entry.matrix.ToFixed();
      path->words = entry.pathWords;
      path->paintOp = entry.evenOdd ? kPDEEOFill : kPDEFill;
      element = PDERef<PDEObjectRec>::Adopt(path.release());
    } else {
      auto* text = new PDETextRec();
      text->doc = source_->doc;
      text->matrix = entry.matrix.ToFixed();
      element = PDERef<PDEObjectRec>::Adopt(text);
      for (const TextRunRecord& run : entry.textRuns) AddRun(*text, run.state, run.glyphs, -1);
    }
    if (!entry.marked) return element;
    // A clip set inside marked content is a container holding it, with the clip's matrix.
    auto container = std::make_unique<PDEContainerRec>();
    container->doc = source_->doc;
    container->matrix = entry.matrix.ToFixed();
    container->tag = ASAtomFromString(entry.marked->tag.c_str());
    container->dict = entry.marked->properties;
    container->content = PDERef<PDEObjectRec>::Adopt(new PDEContentRec());
    static_cast<PDEContentRec*>(container->content.get())->elements.push_back(std::move(element));
    return PDERef<PDEObjectRec>::Adopt(container.release());
  }

  CosObj ExpandInlineImageDict(const Operand& dict);

  std::shared_ptr<const ContentSource> source_;
  CosDocRec& doc_;
  const ContentResources& resources_;
  PDERef<PDEObjectRec> root_;
  std::vector<PDEContentRec*> open_;
  std::vector<int64_t> containerOps_;
  PDERef<PDEObjectRec> text_;
  StatePtr textState_;
  bool inText_ = false;
  std::map<const GraphicsState*, std::pair<StatePtr, GStatePtr>> states_;
  std::map<const ClipNode*, std::pair<ClipPtr, PDERef<PDEObjectRec>>> clips_;
};

// Inline images abbreviate their keys and some values; the element carries the full names.
CosObj ElementBuilder::ExpandInlineImageDict(const Operand& dict) {
  static const std::map<std::string, std::string> kKeys = {
      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"}, {"DP", "DecodeParms"},
      {"F", "Filter"},             {"H", "Height"},      {"IM", "ImageMask"}, {"I", "Interpolate"},
      {"W", "Width"},              {"L", "Length"}};
  static const std::map<std::string, std::string> kValues = {
      {"G", "DeviceGray"},  {"RGB", "DeviceRGB"},       {"CMYK", "DeviceCMYK"}, {"I", "Indexed"},
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};
  QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
  auto expandName = [&](QPDFObjectHandle v) {
    if (v.isName()) {
      auto it = kValues.find(v.getName().substr(1));
      if (it != kValues.end()) return QPDFObjectHandle::newName("/" + it->second);
    }
    return v;
  };
  for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
    if (!dict.items[i].IsName()) continue;
    std::string key = dict.items[i].text;
    auto k = kKeys.find(key);
    if (k != kKeys.end()) key = k->second;
    QPDFObjectHandle value = OperandToObject(dict.items[i + 1]);
    if (key == "ColorSpace" || key == "Filter") {
      if (value.isArray()) {
        QPDFObjectHandle expanded = QPDFObjectHandle::newArray();
        for (QPDFObjectHandle item : value.aitems()) expanded.appendItem(expandName(item));
        value = expanded;
      } else {
        value = expandName(value);
      }
    }
    out.replaceKey("/" + key, value);
  }
  return CosWrap(out);
}

}  // namespace

namespace {

const std::map<std::string, QPDFObjectHandle>& PageFontsByName(CosDocRec& doc) {
  PDEDocCache& cache = PDECacheOf(doc);
  if (cache.pageFontsByName) return *cache.pageFontsByName;
  cache.pageFontsByName.emplace();
  for (QPDFObjectHandle page : doc.Q().getAllPages()) {
    QPDFObjectHandle fonts = InheritedPageAttribute(page, "/Resources").getKey("/Font");
    if (fonts.isDictionary())
      for (const auto& [key, value] : fonts.ditems()) cache.pageFontsByName->emplace(key.substr(1), value);
  }
  return *cache.pageFontsByName;
}

}  // namespace

ResourceChain::ResourceChain(CosObj own, const std::vector<CosObj>& fallbacks, const DocPtr& doc, int32_t page) {
  if (doc && page >= 0) {
    elsewhere_ = [doc, page](const char* category, const std::string& name) -> CosObj {
      if (std::string_view(category) != "Font") return CosObj();
      const auto& fonts = PageFontsByName(*doc);
      auto it = fonts.find(name);
      if (it == fonts.end()) return CosObj();
      doc->AddWarning(OnPage(page) + "the font " + name +
                      " is missing from its damaged resources: the font of that name on other pages is used");
      return CosWrap(it->second);
    };
  }
  std::vector<CosObj> all{own};
  all.insert(all.end(), fallbacks.begin(), fallbacks.end());
  chain_.reserve(all.size());
  // Outermost first, each pointing at the one made before it; the innermost ends up last.
  const ContentResources* next = nullptr;
  for (size_t i = all.size(); i-- > 0;) {
    chain_.emplace_back(all[i], next, next == nullptr && elsewhere_ ? &elsewhere_ : nullptr);
    next = &chain_.back();
  }
}

ContentFontCache& ContentFontsOf(CosDocRec& doc) {
  if (!doc.contentFonts) doc.contentFonts = std::make_shared<ContentFontCache>();
  return *static_cast<ContentFontCache*>(doc.contentFonts.get());
}

std::string OnPage(int32_t page) { return page >= 0 ? "page " + std::to_string(page + 1) + ": " : std::string(); }

PDERef<PDEObjectRec> BuildContent(const std::shared_ptr<const ContentSource>& source) {
  ResourceChain resources(source->resources, source->fallbackResources, source->doc, source->page);
  ElementBuilder builder(source, resources.Get());
  CosDocRec& doc = *source->doc;
  // One line for the faults of one content, each kind named once; after damage to its data they only
  // repeat that damage.
  constexpr size_t kNamedFaults = 3;
  std::vector<std::string> faults;
  ContentInterpreter interpreter(builder, [&](const std::string& w) { faults.push_back(w); }, &ContentFontsOf(doc));
  interpreter.Run(source->data, resources.Get(), source->initial);
  if (!faults.empty() && !source->damaged) {
    std::string line = OnPage(source->page) + source->what + " has faults, skipped: ";
    for (size_t i = 0; i < std::min(faults.size(), kNamedFaults); ++i) line += (i ? "; " : "") + faults[i];
    if (faults.size() > kNamedFaults) line += "; and " + std::to_string(faults.size() - kNamedFaults) + " more";
    doc.AddWarning(line);
  }
  return builder.Take();
}

namespace {

// Whether the names of a stream's filters are missing or damaged (one the layer does not know, or
// what the damage swept into their array).
bool FiltersLost(QPDFObjectHandle stream) {
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  if (filter.isNull()) return true;
  std::vector<QPDFObjectHandle> names = filter.isArray() ? filter.getArrayAsVector() : std::vector{filter};
  return names.empty() || std::any_of(names.begin(), names.end(), [](QPDFObjectHandle n) {
    return !n.isName() || !(IsGeneralFilter(n.getName().substr(1)) || n.getName() == "/Crypt");
  });
}

}  // namespace

std::string ReadContentStream(ContentSource& source, QPDFObjectHandle stream) {
  StreamDamage damage;
  std::string data;
  try {
    // Content whose filters the damage took is read by what its data look like: no content looks so.
    if (FiltersLost(stream)) {
      data = ReadStreamData(stream, false);
      data = DecodeByItsLooks(data, &damage);
    } else {
      data = ReadStreamDataAsFarAsPossible(stream, &damage);
    }
  } catch (const PDFLException& e) {
    if (e.code() == kASErrLimit || e.code() == kASErrNoMemory) throw;
    damage.any = damage.cut = true;
  }
  if (damage.any) {
    source.damaged = true;
    const std::string what = OnPage(source.page) + source.what + " is damaged";
    source.doc->AddWarning(data.empty()   ? what + " and none of it could be read"
                           : damage.cut   ? what + "; what it draws after its first " + std::to_string(data.size()) +
                                                " bytes is lost"
                                          : what + "; it was read to its end, but some of what it draws may be wrong");
  }
  return data;
}

ContentSource PageContentSource(const DocPtr& doc, QPDFObjectHandle page, int32_t number) {
  ContentSource source;
  source.doc = doc;
  source.initial = DefaultGraphicsState();
  source.page = number;
  source.what = "its content";
  QPDFObjectHandle resources = InheritedPageAttribute(page, "/Resources");
  if (resources.isDictionary()) source.resources = CosWrap(resources);
  std::vector<QPDFObjectHandle> streams;
  QPDFObjectHandle contents = SalvagedValue(page.getKey("/Contents"));
  if (contents.isStream()) streams.push_back(contents);
  else if (contents.isArray())
    for (QPDFObjectHandle item : contents.aitems())
      if ((item = SalvagedValue(item)).isStream()) streams.push_back(item);
  for (QPDFObjectHandle& stream : streams) {
    std::string data = ReadContentStream(source, stream);
    if (data.size() > MaxStreamBytes() - std::min(MaxStreamBytes(), source.data.size()))
      ASRaise(kASErrLimit, "page content too large");
    source.data += data;
    // Streams of one page join as if one; a token must not run across the seam.
    source.data += '\n';
  }
  return source;
}
