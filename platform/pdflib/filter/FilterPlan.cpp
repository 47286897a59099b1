#include "internal/FilterPlan.h"

namespace {

void Use(FilterPlan& plan, const ElementOrigin& origin) {
  if (!origin.source) return;
  if (plan.source && plan.source != origin.source)
    ASRaise(kPDErrUnsupported, "content made of elements of several streams");
  plan.source = origin.source;
}

// The marked-content operator a container stands for: its own, or that of the elements inside it.
int64_t ContainerOpOf(const PDEContainerRec& container) {
  if (container.origin.opIndex >= 0) return container.origin.opIndex;
  if (!container.content) return -1;
  for (const auto& e : static_cast<const PDEContentRec&>(*container.content).elements) {
    const auto& element = static_cast<const PDEElementRec&>(*e);
    if (element.type == kPDEContainer) {
      // An inner container's own operator is nested inside this one; its parent is ours.
      continue;
    }
    if (element.origin.containerOp >= 0) return element.origin.containerOp;
  }
  return -1;
}

void Collect(FilterPlan& plan, PDEContentRec& content) {
  for (auto& e : content.elements) {
    auto& element = static_cast<PDEElementRec&>(*e);
    switch (element.type) {
      case kPDEText: {
        auto& text = static_cast<PDETextRec&>(element);
        for (const TextRun& run : text.runs) {
          if (run.opIndex < 0) continue;
          Use(plan, element.origin);
          plan.keptShows.insert(run.opIndex);
        }
        break;
      }
      case kPDEPath:
      case kPDEImage:
      case kPDEShading:
        if (element.origin.opIndex < 0) break;
        Use(plan, element.origin);
        plan.keptDrawing.insert(element.origin.opIndex);
        break;
      case kPDEForm:
        if (element.origin.opIndex < 0) break;
        Use(plan, element.origin);
        plan.forms[element.origin.opIndex] = &static_cast<PDEFormRec&>(element);
        break;
      case kPDEContainer: {
        auto& container = static_cast<PDEContainerRec&>(element);
        if (container.content) Collect(plan, static_cast<PDEContentRec&>(*container.content));
        const int64_t op = ContainerOpOf(container);
        if (op >= 0 && CosObjGetType(container.dict) == CosNull) plan.droppedDicts.insert(op);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

FilterPlan PlanOf(PDEContentRec& content) {
  FilterPlan plan;
  Collect(plan, content);
  return plan;
}
