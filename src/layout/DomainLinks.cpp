// The page's link rectangles and the objects they cover.
#include <cstring>
#include <new>

#include "LayoutRect.h"
#include "PDFObjectDomain.h"

bool PDFObjectDomain::AddLink(const tLink& link) {
  OwnedLink entry;
  entry.rect = link;
  if (link.target != nullptr) {
    const size_t size = std::strlen(link.target) + 1;
    entry.target.reset(new (std::nothrow) char[size]);
    if (entry.target == nullptr) return false;
    std::memcpy(entry.target.get(), link.target, size);
  }
  entry.rect.target = entry.target.get();
  try {
    links_.push_back(std::move(entry));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool PDFObjectDomain::GetLink(int i, tLink* out) const {
  if (i < 0 || i >= GetLinkCount() || out == nullptr) return false;
  *out = links_[static_cast<size_t>(i)].rect;
  return true;
}

// An object takes a link's target when at least half of its box lies under the link; the last
// such link wins.
void PDFObjectDomain::AssignLinks() {
  for (const OwnedLink& link : links_) {
    const PDFRect area{link.rect.left, link.rect.top, link.rect.right, link.rect.bottom};
    for (PDFObject* o : children_) {
      if (o == nullptr || o->IsDeleted()) continue;
      PDFRect overlap;
      if (!IntersectRects(o->GetBounds(), area, &overlap)) continue;
      if (GetRectArea(overlap) / RatioArea(o->GetBounds()) >= 0.5) o->SetLinkTarget(link.rect.target);
    }
  }
}
