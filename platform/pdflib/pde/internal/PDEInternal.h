#pragma once
// The objects behind the PDE handles, for the groups of the layer.
#include "PDEColorSpace.h"
#include "PDEContent.h"
#include "PDEForm.h"
#include "PDEImage.h"
#include "PDEText.h"
#include "PDFont.h"
#include "content/internal/ContentResources.h"
#include "content/internal/ContentState.h"
#include "cos/internal/CosInternal.h"

#include <atomic>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

struct PDEObjectRec {
  explicit PDEObjectRec(PDEType t) : type(t) {}
  virtual ~PDEObjectRec() = default;
  PDEObjectRec(const PDEObjectRec&) = delete;
  PDEObjectRec& operator=(const PDEObjectRec&) = delete;
  const PDEType type;
  std::atomic<int32_t> refs{1};
};

// A reference that releases itself.
template <typename T>
class PDERef {
 public:
  PDERef() = default;
  // Takes over one reference already held.
  static PDERef Adopt(T* obj) {
    PDERef r;
    r.obj_ = obj;
    return r;
  }
  // Adds a reference of its own.
  static PDERef Share(T* obj) {
    if (obj) PDEAcquire(obj);
    return Adopt(obj);
  }
  PDERef(const PDERef& o) : obj_(o.obj_) {
    if (obj_) PDEAcquire(obj_);
  }
  PDERef(PDERef&& o) noexcept : obj_(o.obj_) { o.obj_ = nullptr; }
  PDERef& operator=(PDERef o) noexcept {
    std::swap(obj_, o.obj_);
    return *this;
  }
  ~PDERef() {
    if (obj_) PDERelease(obj_);
  }
  T* get() const { return obj_; }
  T* operator->() const { return obj_; }
  T& operator*() const { return *obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  // Hands the reference to the caller.
  T* Release() {
    T* o = obj_;
    obj_ = nullptr;
    return o;
  }

 private:
  T* obj_ = nullptr;
};

// Where an element came from, so that a writer can run the same stream again and keep, drop or
// change what each element drew.
struct ContentSource;
struct ElementOrigin {
  std::shared_ptr<const ContentSource> source;  // the stream it was read from
  int64_t opIndex = -1;      // the operator that drew it (the first show for text, BDC/BMC for containers)
  int64_t containerOp = -1;  // the BDC/BMC of the innermost marked content around it
};

struct PDEColorSpaceRec : PDEObjectRec {
  PDEColorSpaceRec() : PDEObjectRec(kPDEColorSpace) {}
  CosObj obj;
  ASAtom family = 0;
  int32_t components = 0;
  // Indexed: base components and highest index; the table is read and checked on first use.
  int32_t baseComponents = 0;
  int32_t hiVal = 0;
};

struct PDEExtGStateRec : PDEObjectRec {
  PDEExtGStateRec() : PDEObjectRec(kPDEExtGState) {}
  ExtGStateEffects effects;
};

struct PDEPatternRec : PDEObjectRec {
  PDEPatternRec() : PDEObjectRec(kPDEPattern) {}
  CosObj obj;
};

struct PDEDeviceNColorsRec : PDEObjectRec {
  PDEDeviceNColorsRec() : PDEObjectRec(kPDEDeviceNColors) {}
  std::vector<ASFixed> values;
};

// A font handle's reference that releases itself.
class FontRef {
 public:
  FontRef() = default;
  static FontRef Adopt(PDFont font) {
    FontRef r;
    r.font_ = font;
    return r;
  }
  FontRef(const FontRef& o) : font_(o.font_) { PDFontAcquire(font_); }
  FontRef& operator=(FontRef o) noexcept {
    std::swap(font_, o.font_);
    return *this;
  }
  ~FontRef() { PDFontRelease(font_); }
  PDFont get() const { return font_; }

 private:
  PDFont font_ = nullptr;
};

// A graphic state record with the objects it names, shared by the elements drawn in one state.
struct GStateRecord {
  PDEGraphicState record;
  PDERef<PDEObjectRec> fillSpace, strokeSpace, fillObj, strokeObj, extGState;
};
using GStatePtr = std::shared_ptr<const GStateRecord>;

// What the elements of one document share: colour spaces, fonts and graphic-state records, so
// equal states compare equal by their handles.
struct PDEDocCache {
  std::map<std::string, PDERef<PDEObjectRec>> colourSpaces;  // by object number or serialised value
  std::map<QPDFObjGen, FontRef> fonts;
  // Fonts written directly into resource dictionaries, found by the dictionary's identity (the handle
  // kept here keeps that identity from being reused).
  std::vector<std::pair<QPDFObjectHandle, FontRef>> directFonts;
  std::map<QPDFObjGen, PDERef<PDEObjectRec>> patterns;
  // Each font resource name of the pages and the font it names on the first page that has it; made
  // when a page's own resources lack a name (damage).
  std::optional<std::map<std::string, QPDFObjectHandle>> pageFontsByName;
};

using DocPtr = std::shared_ptr<CosDocRec>;

struct PDEElementRec : PDEObjectRec {
  explicit PDEElementRec(PDEType t) : PDEObjectRec(t) {}
  DocPtr doc;
  ASFixedMatrix matrix;
  StatePtr state;        // null for elements made by callers
  GStatePtr gstate;
  PDERef<PDEObjectRec> clip;
  ElementOrigin origin;
};

struct PDEContentRec : PDEObjectRec {
  PDEContentRec() : PDEObjectRec(kPDEContent) {}
  std::vector<PDERef<PDEObjectRec>> elements;
};

struct PDEClipRec : PDEObjectRec {
  PDEClipRec() : PDEObjectRec(kPDEClip) {}
  std::vector<PDERef<PDEObjectRec>> elements;
  ClipPtr node;
};

struct PDEPathRec : PDEElementRec {
  PDEPathRec() : PDEElementRec(kPDEPath) {}
  std::vector<int32_t> words;
  int32_t paintOp = 0;
};

struct TextRun {
  FontRef font;  // null for text shown without a usable font
  StatePtr state;
  GStatePtr gstate;
  int32_t firstChar = 0;
  int32_t numChars = 0;
  int64_t opIndex = -1;  // the show operator
};

struct PDETextRec : PDEElementRec {
  PDETextRec() : PDEElementRec(kPDEText) {}
  std::vector<TextRun> runs;
  std::vector<GlyphRecord> glyphs;
  std::vector<int32_t> glyphRun;  // the run of each glyph
};

struct PDEImageRec : PDEElementRec {
  PDEImageRec() : PDEElementRec(kPDEImage) {}
  CosObj stream;        // null for an inline image
  CosObj inlineDict;    // the inline image's dictionary, keys expanded
  std::string inlineData;
  CosObj resources;     // for an inline image's named colour space
  PDERef<PDEObjectRec> colourSpace;  // read on first use
  bool colourSpaceRead = false;
  std::shared_ptr<const struct ImageSamples> samples;  // decoded on first use
};

struct PDEFormRec : PDEElementRec {
  PDEFormRec() : PDEElementRec(kPDEForm) {}
  CosObj stream;
  CosObj name;
  std::vector<CosObj> fallbackResources;  // the resources of the contents around it, innermost first
  ASFixedMatrix storedMatrix;             // of forms made over appearance streams
  bool hasStoredMatrix = false;
  std::vector<QPDFObjGen> ancestors;      // the forms it is drawn inside
  PDERef<PDEObjectRec> content;           // read on first use, or set by a clone
  bool contentRead = false;
};

struct PDEContainerRec : PDEElementRec {
  PDEContainerRec() : PDEElementRec(kPDEContainer) {}
  ASAtom tag = 0;
  CosObj dict;
  PDERef<PDEObjectRec> content;
};

struct PDEShadingRec : PDEElementRec {
  PDEShadingRec() : PDEElementRec(kPDEShading) {}
  CosObj shading;
};

// The object if it is of the type; raises kASErrBadParm otherwise.
template <typename T>
T& PDECast(PDEObject obj, PDEType type) {
  if (obj == nullptr) ASRaise(kASErrBadParm, "null content element");
  if (obj->type != type) ASRaise(kASErrBadParm, "content element of another kind");
  return static_cast<T&>(*obj);
}
PDEElementRec& PDEElementOf(PDEObject obj);

PDEDocCache& PDECacheOf(CosDocRec& doc);
// The fonts of the document as the interpreter lays them out.
ContentFontCache& ContentFontsOf(CosDocRec& doc);
// A graphic state as a record, with its colour spaces, fonts and patterns interned.
GStatePtr MakeGStateRecord(CosDocRec& doc, const GraphicsState& state, const ContentResources* resources);
PDERef<PDEObjectRec> InternColourSpace(CosDocRec& doc, CosObj space, const ContentResources* resources);
// The document's font handle of a font dictionary (null when it is no font).
FontRef InternFont(CosDocRec& doc, CosObj dict);

// Reads a content stream (its data, resources and the state it starts from) into elements.
struct ContentSource {
  DocPtr doc;
  std::string data;
  CosObj resources;
  std::vector<CosObj> fallbackResources;
  GraphicsState initial;
  std::vector<QPDFObjGen> ancestors;  // forms around this content
  int32_t page = -1;                  // zero-based number of the page it is drawn on, when known
  const char* what = "a drawing";     // what it is, for the log: "its content", "a form drawn on it"
  bool damaged = false;               // its data was damaged: faults in it follow from that
};
// "page 3: " before what is said of content drawn on that page (nothing when the page is unknown).
std::string OnPage(int32_t page);
PDERef<PDEObjectRec> BuildContent(const std::shared_ptr<const ContentSource>& source);
// The resources of a source as the interpreter looks them up (own, then the fallbacks; for the
// content of a page of doc, last the fonts of that name on its other pages, as readers find a font
// whose entry the damage took).
class ResourceChain {
 public:
  ResourceChain(CosObj own, const std::vector<CosObj>& fallbacks, const DocPtr& doc = nullptr, int32_t page = -1);
  ResourceChain(const ResourceChain&) = delete;
  ResourceChain& operator=(const ResourceChain&) = delete;
  const ContentResources& Get() const { return chain_.back(); }

 private:
  ContentResources::Elsewhere elsewhere_;
  std::vector<ContentResources> chain_;
};
// What a form's content is read from: its stream, resources and the state of the operator that
// drew it. Raises for a form drawn inside itself or nested too deep (kASErrLimit).
std::shared_ptr<ContentSource> FormContentSource(const PDEFormRec& form);
// The page's content stream(s) joined, and its resources; page number zero-based, -1 when unknown.
ContentSource PageContentSource(const DocPtr& doc, QPDFObjectHandle page, int32_t number);
// The decoded data of a content stream of source (which says on which page it is drawn, and what it
// is); damage loses only what follows it, is told to the document in plain words, and marks source.
std::string ReadContentStream(ContentSource& source, QPDFObjectHandle stream);
