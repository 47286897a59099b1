#include "GlyphIdentificationCandidates.h"

#include <cstring>

#include "GlyphNames.h"

namespace {

bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

void GlyphCandidateList::Add(const char* name, GLYPH_FONT_KEY fontKey, int32_t difference, int32_t code) {
  if (name != nullptr && !Full()) list_.push_back({name, fontKey, difference, code});
}

bool GlyphCandidateList::HasAnyNamed(const char* name) const {
  for (const GlyphCandidate& c : list_)
    if (SameName(c.name, name)) return true;
  return false;
}

bool GlyphCandidateList::HasLiveNamed(const char* name) const {
  for (const GlyphCandidate& c : list_)
    if (!c.eliminated && SameName(c.name, name)) return true;
  return false;
}

void GlyphCandidateList::KeepNamed(const char* name) {
  for (GlyphCandidate& c : list_)
    if (!SameName(c.name, name)) c.eliminated = true;
}

const char* GlyphCandidateList::ChooseBest() {
  int32_t smallest = INT32_MAX;
  for (const GlyphCandidate& c : list_)
    if (!c.eliminated && c.difference < smallest) smallest = c.difference;
  for (GlyphCandidate& c : list_)
    if (c.difference != smallest) c.eliminated = true;
  PreferWhenAny([](const GlyphCandidate& c) { return islatinglyphname(c.name); });
  for (const GlyphCandidate& c : list_)
    if (!c.eliminated) return c.name;
  return nullptr;
}
