// Glyph identification in font programs: the names, votes and G-number schemes of PDFFontFile.
#include "GlyphIdentification.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "GlyphIdentificationCandidates.h"
#include "GlyphNames.h"
#include "GlyphRecognition.h"
#include "PDFFontFile.h"

namespace {

bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

std::unique_ptr<char[]> CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  const size_t length = std::strlen(name);
  auto copy = std::make_unique<char[]>(length + 1);
  std::memcpy(copy.get(), name, length + 1);
  return copy;
}

}  // namespace

// Identification over one program's tables (PDFFontFile lets it see them).
class PDFFontFileIdentification {
 public:
  explicit PDFFontFileIdentification(PDFFontFile& file) : f_(file) {}

  const char* IdentifyGlyph(FT_Face face, int32_t gid, GLYPH_FONT_KEY fontKey, bool recordVotes) {
    if (!f_.identificationOn_) return nullptr;
    RenderedGlyph glyph;
    if (!RenderTemplateGlyph(face, static_cast<FT_UInt>(gid), &glyph)) return nullptr;
    if (!glyph.bits.empty()) ++f_.identifyAttempts_;
    GlyphCandidateList candidates;
    ForEachTemplateMatch(glyph, fontKey < 0 ? 8 : 5,
                         [&](const char* name, GLYPH_FONT_KEY matchKey, int32_t code, int32_t difference) {
                           if (std::strcmp(name, "samekh") == 0) difference = difference * 11 / 10;
                           if (gid == 0 && std::strcmp(name, ".notdef") != 0) return;
                           candidates.Add(name, matchKey, difference, code);
                           if (recordVotes && gid != 0) AddFontVote(f_.fontVotes_, matchKey, difference);
                         });
    // A blank with an advance is a space; glyph 0 stays what it is, also when blank.
    if (candidates.Empty() && glyph.bits.empty() && glyph.advance > 0 && gid != 0) return "space";
    if (candidates.Empty() && gid < 256) AskRecognitionModule(glyph);
    return Choose(candidates, gid, fontKey);
  }

  GLYPH_FONT_KEY RecogniseFont(FT_Face face) {
    f_.recognitions_ = f_.recognitionsFlagged_ = 0;
    CountWinAnsiNaming(face);
    const GLYPH_FONT_KEY winner = FontVoteWinner(f_.fontVotes_, f_.identifyAttempts_);
    if (winner >= 0 && !f_.glyphNames_.empty()) CountTemplateNaming(face, winner);
    return winner;
  }

  void IdentifyAllGlyphs(FT_Face face) {
    f_.recognitionFilterMode_ = 0;
    if (f_.recognitions_ > 3) f_.recognitionFilterMode_ = f_.recognitionsFlagged_ * 2 > f_.recognitions_ ? 2 : 1;
    f_.identifiedNames_.clear();
    f_.identifiedNames_.resize(static_cast<size_t>(std::max(f_.glyphCount_, 0)));
    for (int32_t gid = 0; gid < IdentifiedGlyphCount(); ++gid)
      f_.identifiedNames_[gid] = CopyName(IdentifyGlyph(face, gid, f_.glyphFontKey_, false));
  }

 private:
  int32_t IdentifiedGlyphCount() const { return std::min(f_.glyphCount_, kMaxIdentifiedGlyphs); }

  // Without a module the picture finds no characters, and no candidate is added.
  void AskRecognitionModule(const RenderedGlyph& glyph) {
    GLYPH_BITMAP_DESC picture;
    picture.bits = glyph.bits.data();
    picture.width = glyph.width;
    picture.height = glyph.height;
    picture.bytesPerRow = GlyphBitmapRowBytes(glyph.width);
    picture.rowAlignment = 2;
    picture.topAboveBaseline = glyph.top;
    GLYPH_RECOGNITION_RESULT result;
    RecognizeGlyphPicture(f_.provider_, kRecognizerForProgram, picture, &result);
  }

  const char* Choose(GlyphCandidateList& candidates, int32_t gid, GLYPH_FONT_KEY fontKey) {
    const char* own = f_.OwnName(gid);
    if (own != nullptr) {
      if (candidates.HasAnyNamed(own)) return own;
      // "I" and "l" look alike in many fonts: a program that says which one it is stays unnamed.
      if ((SameName(own, "I") && candidates.HasAnyNamed("l")) || (SameName(own, "l") && candidates.HasAnyNamed("I")))
        return nullptr;
    }
    int32_t h = -1, d = -1;
    const bool gNumber = parsegname(own, &h, &d);
    if (fontKey >= 0) {
      if (gNumber) AddCandidatesByCodeName(candidates, fontKey, h, d);
      candidates.PreferWhenAny([&](const GlyphCandidate& c) { return c.fontKey == fontKey; });
    }
    if (!AnyNamingFlag()) {
      candidates.PreferWhenAny([&](const GlyphCandidate& c) { return c.code == gid; });
      if (gNumber && h >= 0) PreferCodeNaming(candidates, h, d);
    }
    return candidates.ChooseBest();
  }

  bool AnyNamingFlag() const {
    return f_.codeNamesHexTemplate_ || f_.codeNamesDecTemplate_ || f_.codeNamesHexWinAnsi_ || f_.codeNamesDecWinAnsi_;
  }

  // The names that the G-number scheme of a recognised program gives, as exact candidates of its font.
  void AddCandidatesByCodeName(GlyphCandidateList& candidates, GLYPH_FONT_KEY fontKey, int32_t h, int32_t d) {
    const auto addTemplate = [&](int32_t code) {
      if (code >= 0) candidates.Add(glyphnamebycode(fontKey, code), fontKey, 0, code);
    };
    const auto addWinAnsi = [&](int32_t code) {
      const char* name = code >= 0 ? winansiglyphname(code) : nullptr;
      if (name != nullptr) candidates.Add(name, fontKey, 0, glyphcodebyname(fontKey, name));
    };
    if (f_.codeNamesHexTemplate_) addTemplate(h);
    if (f_.codeNamesDecTemplate_) addTemplate(d);
    if (f_.codeNamesHexWinAnsi_) addWinAnsi(h);
    if (f_.codeNamesDecWinAnsi_) addWinAnsi(d);
  }

  // Without a known scheme, a G-number that reads as the WinAnsiEncoding code of a candidate's name,
  // or as a candidate's template code, picks it.
  void PreferCodeNaming(GlyphCandidateList& candidates, int32_t h, int32_t d) {
    const char* byHex = winansiglyphname(h);
    const char* byDec = d >= 0 ? winansiglyphname(d) : nullptr;
    if (candidates.HasLiveNamed(byHex)) {
      candidates.KeepNamed(byHex);
    } else if (candidates.HasLiveNamed(byDec)) {
      candidates.KeepNamed(byDec);
    }
    candidates.PreferWhenAny([&](const GlyphCandidate& c) { return c.code == h; });
  }

  // First pass over the glyphs: votes for the database's fonts, and whether G-number names read as
  // WinAnsiEncoding codes.
  void CountWinAnsiNaming(FT_Face face) {
    int32_t named = 0, hexHits = 0, decHits = 0;
    for (int32_t gid = 1; gid < IdentifiedGlyphCount(); ++gid) {
      const char* name = IdentifyGlyph(face, gid, -1, true);
      const char* own = f_.OwnName(gid);
      if (name == nullptr || own == nullptr) continue;
      ++named;
      int32_t h = -1, d = -1;
      if (!parsegname(own, &h, &d)) continue;
      hexHits += h >= 0 && SameName(winansiglyphname(h), name);
      decHits += d >= 0 && SameName(winansiglyphname(d), name);
    }
    if (named > 1) {
      f_.codeNamesHexWinAnsi_ = hexHits >= named * 3 / 4;
      f_.codeNamesDecWinAnsi_ = decHits >= named * 3 / 4;
    }
  }

  // With the font known: do the G-number names hold its template codes, or WinAnsiEncoding codes?
  void CountTemplateNaming(FT_Face face, GLYPH_FONT_KEY winner) {
    int32_t named = 0, hexTemplate = 0, decTemplate = 0, hexWinAnsi = 0, decWinAnsi = 0;
    for (int32_t gid = 1; gid < IdentifiedGlyphCount(); ++gid) {
      const char* own = f_.OwnName(gid);
      if (own == nullptr) continue;
      int32_t h = -1, d = -1;
      if (!parsegname(own, &h, &d)) return;
      const char* name = IdentifyGlyph(face, gid, winner, false);
      if (name == nullptr) continue;
      ++named;
      hexTemplate += h >= 0 && SameName(glyphnamebycode(winner, h), name);
      decTemplate += d >= 0 && SameName(glyphnamebycode(winner, d), name);
      hexWinAnsi += h >= 0 && SameName(winansiglyphname(h), name);
      decWinAnsi += d >= 0 && SameName(winansiglyphname(d), name);
    }
    if (named <= 1) return;
    const int32_t enough = named * 3 / 4;
    f_.codeNamesHexTemplate_ |= hexTemplate >= enough;
    f_.codeNamesDecTemplate_ |= decTemplate >= enough;
    f_.codeNamesHexWinAnsi_ |= hexWinAnsi >= enough;
    f_.codeNamesDecWinAnsi_ |= decWinAnsi >= enough;
  }

  PDFFontFile& f_;
};

int32_t PDFFontFile::RecogniseFont(FT_FaceRec_* face) { return PDFFontFileIdentification(*this).RecogniseFont(face); }

void PDFFontFile::IdentifyAllGlyphs(FT_FaceRec_* face) { PDFFontFileIdentification(*this).IdentifyAllGlyphs(face); }
