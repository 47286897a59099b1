// Writes a content tree back into a page: the stream it was read from, filtered by what the tree
// keeps, and its resources, imported into the page's document.
#include "PDPageSetPDEContent.h"

#include "content/internal/ContentInterpreter.h"
#include "internal/FilterWriter.h"
#include "pd/internal/PDDocInternal.h"

namespace {

// Forms in filtered forms deeper than this are not followed (their own content already ends there).
constexpr int kMaxFormDepth = 32;

class ContentExporter {
 public:
  explicit ContentExporter(PDDocData& target) : target_(target) {}

  // The filtered stream of a plan; filtered forms join resources (a dictionary of the target).
  std::string Write(const FilterPlan& plan, QPDFObjectHandle resources, int depth) {
    if (depth > kMaxFormDepth) ASRaise(kASErrLimit, "forms nested too deep");
    const ContentSource& source = *plan.source;
    ResourceChain chain(source.resources, source.fallbackResources);
    FilterWriter writer(plan, [&](PDEFormRec& form) { return FormName(form, resources, depth); });
    CosDocRec& doc = *source.doc;
    ContentInterpreter interpreter(writer, [&](const std::string& w) { doc.AddWarning("content: " + w); },
                                   &ContentFontsOf(doc));
    interpreter.Run(source.data, chain.Get(), source.initial);
    return writer.Finish();
  }

  // An object of a source document as the target has it.
  QPDFObjectHandle Import(const DocPtr& from, QPDFObjectHandle obj, int depth = 0) {
    if (!obj.isInitialized() || obj.isNull()) return QPDFObjectHandle::newNull();
    QPDF& q = target_.Q();
    if (obj.getOwningQPDF() == nullptr || obj.getOwningQPDF() == &q) return obj;
    if (obj.isIndirect()) {
      // qpdf reads copied stream data from the source when the target is saved.
      if (auto data = std::dynamic_pointer_cast<PDDocData>(from)) target_.AddSource(data);
      return q.copyForeignObject(obj);
    }
    // Direct dictionaries and arrays are rebuilt around their imported values.
    constexpr int kMaxDirectDepth = 64;
    if (depth > kMaxDirectDepth) return QPDFObjectHandle::newNull();
    if (obj.isDictionary()) {
      QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
      for (auto& [key, value] : obj.ditems()) copy.replaceKey(key, Import(from, value, depth + 1));
      return copy;
    }
    if (obj.isArray()) {
      QPDFObjectHandle copy = QPDFObjectHandle::newArray();
      for (QPDFObjectHandle item : obj.aitems()) copy.appendItem(Import(from, item, depth + 1));
      return copy;
    }
    return obj.shallowCopy();
  }

  // A dictionary of the target that can take new entries without changing one that others share.
  static QPDFObjectHandle OwnCopy(QPDFObjectHandle dict) {
    return dict.isDictionary() ? dict.shallowCopy() : QPDFObjectHandle::newDictionary();
  }

 private:
  // The name a kept form is drawn by: its own when it was not pruned, else that of a new filtered copy.
  std::string FormName(PDEFormRec& form, QPDFObjectHandle resources, int depth) {
    const std::string original = CosObjGetType(form.name) == CosName ? ASAtomGetString(CosNameValue(form.name)) : "";
    if (!form.contentRead && !original.empty()) return original;
    PDEContentRec& content = static_cast<PDEContentRec&>(*form.content);
    FilterPlan plan = PlanOf(content);
    if (!plan.source) plan.source = FormContentSource(form);
    const DocPtr& from = plan.source->doc;
    QPDFObjectHandle stream = CosHandle(form.stream);
    QPDFObjectHandle dict = OwnCopy(Import(from, stream.getDict()));
    for (const char* key : {"/Length", "/Filter", "/DecodeParms"}) dict.removeKey(key);
    QPDFObjectHandle ownResources = OwnCopy(Import(from, CosHandle(plan.source->resources)));
    if (CosObjGetType(plan.source->resources) != CosDict) {
      // A form that used the resources around it takes a copy of them.
      for (const CosObj& fallback : plan.source->fallbackResources)
        if (CosObjGetType(fallback) == CosDict) {
          ownResources = OwnCopy(Import(from, CosHandle(fallback)));
          break;
        }
    }
    const std::string data = Write(plan, ownResources, depth + 1);
    QPDFObjectHandle copy = QPDFObjectHandle::newStream(&target_.Q(), data);
    dict.replaceKey("/Resources", ownResources);
    dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
    copy.replaceDict(dict);
    return AddXObject(resources, copy);
  }

  static std::string AddXObject(QPDFObjectHandle resources, QPDFObjectHandle xobject) {
    QPDFObjectHandle xobjects = OwnCopy(resources.getKey("/XObject"));
    std::string name;
    for (int n = 1;; ++n) {
      name = "FmF" + std::to_string(n);
      if (!xobjects.hasKey("/" + name)) break;
    }
    xobjects.replaceKey("/" + name, xobject);
    resources.replaceKey("/XObject", xobjects);
    return name;
  }

  PDDocData& target_;
};

}  // namespace

void PDPageSetPDEContent(PDPage page, int32_t) {
  PDFLGuard([&] {
    QPDFObjectHandle pageObject = PageObject(page);
    if (!page->elements) ASRaise(kASErrBadParm, "the page's content was not acquired");
    auto& content = *static_cast<PDEObjectRec*>(page->elements.get());
    FilterPlan plan = PlanOf(PDECast<PDEContentRec>(&content, kPDEContent));
    PDDocData& target = *page->data;
    ContentExporter exporter(target);
    std::string data;
    QPDFObjectHandle resources = ContentExporter::OwnCopy(InheritedPageAttribute(pageObject, "/Resources"));
    if (plan.source) {
      resources = ContentExporter::OwnCopy(exporter.Import(plan.source->doc, CosHandle(plan.source->resources)));
      data = exporter.Write(plan, resources, 0);
    }
    pageObject.replaceKey("/Contents", QPDFObjectHandle::newStream(&target.Q(), data));
    pageObject.replaceKey("/Resources", resources);
  });
}
