// XObjects, inline images, shadings and marked content.
#include "internal/InterpreterImpl.h"

#include "cos/internal/CosInternal.h"

#include <cstring>

namespace {

bool SubtypeIs(CosObj stream, const char* name) {
  const CosObj subtype = CosDictGetKeyString(stream, "Subtype");
  return CosObjGetType(subtype) == CosName && std::strcmp(ASAtomGetString(CosNameValue(subtype)), name) == 0;
}

}  // namespace

QPDFObjectHandle OperandToObject(const Operand& operand, int depth) {
  switch (operand.kind) {
    case OperandKind::Bool: return QPDFObjectHandle::newBool(operand.boolean);
    case OperandKind::Number:
      if (operand.integer && operand.number >= -9.0e15 && operand.number <= 9.0e15)
        return QPDFObjectHandle::newInteger(static_cast<long long>(operand.number));
      return QPDFObjectHandle::newReal(operand.number, 6, true);
    case OperandKind::Name: return QPDFObjectHandle::newName("/" + operand.text);
    case OperandKind::String: return QPDFObjectHandle::newString(operand.text);
    case OperandKind::Array: {
      QPDFObjectHandle array = QPDFObjectHandle::newArray();
      if (depth < ContentLexer::kMaxNesting)
        for (const Operand& item : operand.items) array.appendItem(OperandToObject(item, depth + 1));
      return array;
    }
    case OperandKind::Dict: {
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      if (depth < ContentLexer::kMaxNesting)
        for (size_t i = 0; i + 1 < operand.items.size(); i += 2)
          if (operand.items[i].IsName()) dict.replaceKey("/" + operand.items[i].text, OperandToObject(operand.items[i + 1], depth + 1));
      return dict;
    }
    default: return QPDFObjectHandle::newNull();
  }
}

bool ContentInterpreter::Impl::ObjectOperator(const ContentOp& op) {
  const std::string_view name = op.name;
  if (name == "Do") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsName()) return false;
    const std::string& xobjectName = op[op.Count() - 1].text;
    const CosObj stream = resources->Lookup("XObject", xobjectName);
    if (CosObjGetType(stream) != CosStream) {
      Warn("missing XObject " + xobjectName);
      return true;
    }
    if (SubtypeIs(stream, "Image")) {
      ImageEvent event;
      event.state = Snapshot();
      event.stream = stream;
      event.resources = resources;
      sink.DrawImage(op, event);
    } else if (SubtypeIs(stream, "Form") ||
               (CosObjGetType(CosDictGetKeyString(stream, "Subtype")) == CosNull &&
                CosObjGetType(CosDictGetKeyString(stream, "BBox")) == CosArray)) {
      FormEvent event;
      event.state = Snapshot();
      event.stream = stream;
      event.name = CosWrap(QPDFObjectHandle::newName("/" + xobjectName));
      event.resources = resources;
      sink.DrawForm(op, event);
    }
    // PostScript XObjects and unknown kinds draw nothing here.
    return true;
  }
  if (name == "BI") {
    if (op.inlineDict == nullptr) return false;
    ImageEvent event;
    event.state = Snapshot();
    event.resources = resources;
    sink.DrawImage(op, event);
    return true;
  }
  if (name == "sh") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsName()) return false;
    const CosObj shading = resources->Lookup("Shading", op[op.Count() - 1].text);
    if (CosObjGetType(shading) != CosDict && CosObjGetType(shading) != CosStream) {
      Warn("missing shading " + op[op.Count() - 1].text);
      return true;
    }
    ShadingEvent event;
    event.state = Snapshot();
    event.shading = shading;
    sink.PaintShading(op, event);
    return true;
  }
  if (name == "BMC" || name == "BDC") {
    const size_t needed = name == "BDC" ? 2 : 1;
    if (op.Count() < needed || !op[op.Count() - needed].IsName()) return false;
    const size_t tagAt = op.Count() - needed;
    auto context = std::make_shared<MarkedContext>();
    context->tag = op[tagAt].text;
    context->opIndex = op.index;
    context->parent = marked;
    if (name == "BDC") {
      const Operand& props = op[op.Count() - 1];
      if (props.IsName()) context->properties = resources->Lookup("Properties", props.text);
      else if (props.IsDict()) context->properties = CosWrap(OperandToObject(props));
    }
    marked = context;
    ++markedDepth;
    sink.BeginMarked(op, MarkedEvent{marked});
    return true;
  }
  if (name == "EMC") {
    if (markedDepth == 0) {
      Warn("EMC without BMC");
      return true;
    }
    --markedDepth;
    marked = marked ? marked->parent : nullptr;
    sink.EndMarked(op);
    return true;
  }
  // MP and DP mark a point: nothing is drawn.
  return true;
}
