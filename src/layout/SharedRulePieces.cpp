/*
 * Builds a root's rules once and hands out fresh copies of those that meet an area, so a caller
 * can join or delete its copies while the kept pieces stay as built. Opening the sharing only sets
 * a flag; the first SharedRules call does the build and closing drops it. Copies refer to the same
 * source segments as the kept pieces, so segments blanked through a copy are noticed at the next
 * CopyInto.
 */
#include "SharedRulePieces.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "PDFObjectDomain.h"
#include "PDFPathSegment.h"
#include "PDFShape.h"

namespace {

bool Drawn(const PDFPathSegment* s) { return s->kind == PDFSEG_LINETO || s->kind == PDFSEG_RECT; }

int CountDrawn(const tHVLine& piece) {
  int n = 0;
  for (const PDFPathSegment* s : piece.sources) n += Drawn(s) ? 1 : 0;
  return n;
}

}  // namespace

SharedRulePieces::SharedRulePieces(PDFObjectDomain& root) {
  root.BuildHVLines(pieces_, true, true, true);
  for (tHVLine* p = pieces_.first; p != nullptr; p = p->next) {
    PDFShape* shape = p->sources.empty() ? nullptr : p->sources.front()->owner;
    entries_.push_back(Entry{p, shape, CountDrawn(*p)});
    tallest_ = std::max<int64_t>(tallest_, p->height);
  }
  byTop_.resize(entries_.size());
  for (size_t i = 0; i < byTop_.size(); ++i) byTop_[i] = static_cast<int>(i);
  std::stable_sort(byTop_.begin(), byTop_.end(),
                   [this](int a, int b) { return entries_[static_cast<size_t>(a)].piece->y < entries_[static_cast<size_t>(b)].piece->y; });
}

// One blanked source is enough to drop the whole piece; a piece without sources has no shape and
// compares 0 with 0, so it stays.
bool SharedRulePieces::StillDrawn(const Entry& e) const {
  if (e.shape != nullptr && e.shape->IsDeleted()) return false;
  return CountDrawn(*e.piece) == e.drawnSources;
}

void SharedRulePieces::CopyInto(const PDFRect& area, tHVLineList& list) const {
  if (area.left > area.right || area.top > area.bottom) return;
  // The order is by top alone, so a piece starting above the area may still reach into it: with
  // area.top 1000 and tallest_ 150 the search starts at 850.
  const int64_t from = int64_t{area.top} - tallest_;
  auto it = std::lower_bound(byTop_.begin(), byTop_.end(), from, [this](int i, int64_t top) {
    return entries_[static_cast<size_t>(i)].piece->y < top;
  });
  std::vector<int> met;
  for (; it != byTop_.end() && entries_[static_cast<size_t>(*it)].piece->y <= area.bottom; ++it) {
    const Entry& e = entries_[static_cast<size_t>(*it)];
    const tHVLine& p = *e.piece;
    if (int64_t{p.y} + p.height < area.top || p.x > area.right || int64_t{p.x} + p.width < area.left) continue;
    if (!StillDrawn(e)) continue;
    try {
      met.push_back(*it);
    } catch (const std::exception&) {
      // Pieces found before memory ran out are still copied.
      break;
    }
  }
  // Indices into entries_ follow build order, so sorting them undoes the order by tops.
  std::sort(met.begin(), met.end());
  for (int i : met) {
    const tHVLine& p = *entries_[static_cast<size_t>(i)].piece;
    auto* copy = new (std::nothrow) tHVLine();
    if (copy == nullptr) continue;
    copy->id = p.id;
    copy->order = p.order;
    copy->colour = p.colour;
    copy->x = p.x;
    copy->y = p.y;
    copy->width = p.width;
    copy->height = p.height;
    if (p.SourceCount() > 0 && !PDFObjectDomain::AppendHVLineSources(copy, p.sources.data(), p.SourceCount())) {
      delete copy;
      continue;
    }
    PDFObjectDomain::AppendHVLine(list, copy);
  }
}

// Only the scope that opened the sharing keeps the root, so an inner scope's end leaves the outer
// one's rules in place.
SharedRulesScope::SharedRulesScope(PDFObjectDomain* root) : root_(root != nullptr && root->OpenRuleSharing() ? root : nullptr) {}

SharedRulesScope::~SharedRulesScope() {
  if (root_ != nullptr) root_->CloseRuleSharing();
}

bool PDFObjectDomain::OpenRuleSharing() {
  if (sharingRules_) return false;
  sharingRules_ = true;
  return true;
}

void PDFObjectDomain::CloseRuleSharing() {
  sharingRules_ = false;
  sharedRules_.reset();
}

SharedRulePieces* PDFObjectDomain::SharedRules() {
  if (!sharingRules_) return nullptr;
  if (sharedRules_ == nullptr) {
    // Out of memory, each domain builds the rules for itself as without sharing.
    try {
      sharedRules_ = std::make_unique<SharedRulePieces>(*this);
    } catch (const std::exception&) {
      // Later calls then return null at once instead of trying the build again.
      sharingRules_ = false;
      return nullptr;
    }
  }
  return sharedRules_.get();
}
