/*
 * Turns hyperlink records into colour swaps and link destinations. PlanLinks plans the swaps of a
 * record before deciding whether it leads anywhere, so text gets its own colour back even when no
 * link results.
 */
#include "LinkPlan.h"

#include <unordered_set>

namespace {

constexpr char kPlaceInDocument[] = "bkm://";

// Markers are never grey: a bookmark record whose target marker is (0 when the bookmark had no
// character to mark) says nothing of where its place was printed.
bool IsGrey(uint32_t rgb) { return (rgb >> 16) == (rgb & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF); }

}  // namespace

uint32_t RgbOfRecordColour(int32_t bgr) {
  const uint32_t v = static_cast<uint32_t>(bgr);
  // Swaps the outer bytes and leaves green: 0x00FF8000 becomes 0x0080FF.
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

std::string UriOfAddress(const std::string& address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (unsigned char c : address) {
    // A percent sign passes unchanged, so "%20" is not encoded twice, while a blank becomes "%20".
    if (c > 0x20 && c < 0x7F) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

LinkPlan PlanLinks(const std::vector<HyperlinkColorRecord>& records) {
  LinkPlan plan;
  std::unordered_set<uint32_t> swapped;
  auto swap = [&](int32_t marker, int32_t colour) {
    const uint32_t from = RgbOfRecordColour(marker);
    // The first record with a marker settles its colour; later ones add no swap.
    if (swapped.insert(from).second) plan.swaps.push_back({from, RgbOfRecordColour(colour)});
  };
  for (const HyperlinkColorRecord& record : records) {
    swap(record.markerColor, record.textColor);
    const bool placeKnown = record.isBookmarkLink && !IsGrey(RgbOfRecordColour(record.targetMarkerColor));
    if (placeKnown) swap(record.targetMarkerColor, record.targetColor);
    PrintedLink link;
    link.marker = RgbOfRecordColour(record.markerColor);
    if (record.isBookmarkLink) {
      // Without a known place there is no target marker to look for, so the record yields no link.
      if (!placeKnown) continue;
      link.targetMarker = RgbOfRecordColour(record.targetMarkerColor);
    } else if (!record.address.empty() && record.address.find(kPlaceInDocument) == std::string::npos) {
      link.uri = UriOfAddress(record.address);
    } else {
      continue;
    }
    plan.links.push_back(link);
  }
  return plan;
}
