#pragma once
// What the hyperlink records of a printed document ask of its pages: the colours to draw in the
// document's own again, and where each link goes. Colours here are 0xRRGGBB.
#include <cstdint>
#include <string>
#include <vector>

#include "HyperlinkColorRecord.h"
#include "PDDocSwapColours.h"

struct PrintedLink {
  uint32_t marker = 0;        // the colour the link's text (or one character of it) is printed in
  std::string uri;            // an address to open; empty for a place in the document
  int64_t targetMarker = -1;  // the colour the place's first character is printed in; -1 for none
};

struct LinkPlan {
  std::vector<PDColourSwap> swaps;  // each marker to the colour it stands for, each marker once
  std::vector<PrintedLink> links;   // in the order of the records; records that go nowhere have none
};

// Addresses open as URIs; a bookmark record goes to its target's marker (none when that is grey, as
// no marker is); an address that names a place in the document ("bkm://") opens nothing by itself.
LinkPlan PlanLinks(const std::vector<HyperlinkColorRecord>& records);

// A colour of the records (0x00BBGGRR) as 0xRRGGBB.
uint32_t RgbOfRecordColour(int32_t bgr);
// An address as 7-bit URI text: bytes outside printable ASCII, blanks among them, percent-encoded.
std::string UriOfAddress(const std::string& address);
