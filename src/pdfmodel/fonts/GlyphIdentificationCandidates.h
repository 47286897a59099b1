#pragma once
// What naming a glyph by its shape works with, for font programs and for Type 3 bitmaps alike: the
// candidate templates of one glyph with their elimination, and the votes for the database's fonts.
#include <cstdint>
#include <vector>

#include "GlyphTemplateDatabase.h"
#include "GlyphTemplateRender.h"

struct GlyphCandidate {
  const char* name;
  GLYPH_FONT_KEY fontKey;
  int32_t difference;
  int32_t code;
  bool eliminated = false;
};

// The candidates of one glyph; eliminated ones stay in the list but are never chosen.
class GlyphCandidateList {
 public:
  static constexpr size_t kMaxCandidates = 2048;

  bool Full() const { return list_.size() >= kMaxCandidates; }
  bool Empty() const { return list_.empty(); }
  void Add(const char* name, GLYPH_FONT_KEY fontKey, int32_t difference, int32_t code);
  bool HasAnyNamed(const char* name) const;
  bool HasLiveNamed(const char* name) const;
  // When a live candidate passes the test, every candidate that fails it is eliminated.
  template <class Test>
  void PreferWhenAny(Test test) {
    bool any = false;
    for (const GlyphCandidate& c : list_) any |= !c.eliminated && test(c);
    if (!any) return;
    for (GlyphCandidate& c : list_)
      if (!test(c)) c.eliminated = true;
  }
  void KeepNamed(const char* name);
  // The closing steps: the smallest difference, then names of the Latin character set, then the
  // first one left.
  const char* ChooseBest();

 private:
  std::vector<GlyphCandidate> list_;
};

// Every template that matches the glyph (font key filter -1) goes through `take`, until the
// candidates would pass their limit.
template <class Take>
void ForEachTemplateMatch(const RenderedGlyph& glyph, int32_t divisor, Take take) {
  int32_t cursor = 0;
  for (size_t found = 0; cursor >= 0 && found < GlyphCandidateList::kMaxCandidates; ++found) {
    GLYPH_FONT_KEY fontKey = -1;
    int32_t code = 0, difference = 0;
    const char* name = glyphmatch(glyph.bits.data(), glyph.bits.size(), glyph.advance, glyph.left, glyph.top,
                                  glyph.width, glyph.height, &fontKey, &code, &cursor, &difference, divisor);
    if (name == nullptr) return;
    take(name, fontKey, code, difference);
  }
}

// Votes for the database's fonts: entries of {glyphFontKey, votes, differenceSum, exactMatches}.
inline constexpr size_t kMaxFontVotes = 256;

// One vote for a font; at most 256 fonts get entries, later ones are dropped.
template <class Vote>
void AddFontVote(std::vector<Vote>& votes, GLYPH_FONT_KEY fontKey, int32_t difference) {
  for (Vote& vote : votes) {
    if (vote.glyphFontKey != fontKey) continue;
    ++vote.votes;
    vote.differenceSum += difference;
    if (difference == 0) ++vote.exactMatches;
    return;
  }
  if (votes.size() < kMaxFontVotes) votes.push_back({fontKey, 1, difference, difference == 0 ? 1 : 0});
}

// Most votes, then the smaller difference sum, then the first; -1 when the winner has two votes or
// fewer or votes for fewer than half of the glyphs that were tried.
template <class Vote>
GLYPH_FONT_KEY FontVoteWinner(const std::vector<Vote>& votes, int32_t attempts) {
  const Vote* best = nullptr;
  for (const Vote& vote : votes) {
    if (best == nullptr || vote.votes > best->votes ||
        (vote.votes == best->votes && vote.differenceSum < best->differenceSum))
      best = &vote;
  }
  if (best == nullptr || best->votes <= 2 || attempts <= 0) return -1;
  if (int64_t{best->votes} * 100 / attempts < 50) return -1;
  return best->glyphFontKey;
}
