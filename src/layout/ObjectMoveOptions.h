#pragma once
// What PDFObjectDomain::MoveObjectsInRect moves and what it found. The caller zeroes it and sets
// what it needs; the counters are cleared by every call.
#include <cstdint>
#include <unordered_set>

class PDFObject;

struct ObjectMoveOptions {
  bool textOnly = false;
  PDFObject** excluded = nullptr;  // objects other than text that must stay
  int32_t excludedCount = 0;
  const std::unordered_set<const PDFObject*>* keptText = nullptr;  // text runs that must stay
  const std::unordered_set<const PDFObject*>* carriedText = nullptr;  // text runs that move wherever they lie
  int32_t orderLimit = -1;  // objects drawn at or before this order number stay
  bool countOnly = false;
  bool wholeOnly = false;  // only objects wholly inside move
  // Out.
  int32_t moved = 0;
  int32_t whollyInside = 0;
  int32_t considered = 0;
  int32_t textChars = 0;
  int32_t shapes = 0;
  int32_t images = 0;
  int32_t tables = 0;
  int32_t framedDomains = 0;
  int32_t otherDomains = 0;
};
