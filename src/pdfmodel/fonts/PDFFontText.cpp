// A font's codes as Unicode text: reading the code-to-Unicode table, normalising text, and the
// votes of glyph recognition that override the table.
#include <algorithm>

#include "FontStatistics.h"
#include "GlyphNames.h"
#include "PDFFont.h"

namespace {

bool IsBlankUnit(char16_t u) {
  return u <= 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 || u == 0x180E || (u >= 0x2000 && u <= 0x200A) ||
         u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

}  // namespace

std::u16string PDFFont::GetUnicode(int32_t code, bool* unreliable) const {
  *unreliable = true;
  int32_t value;
  auto vote = std::find_if(votes_.begin(), votes_.end(), [&](const VoteEntry& e) { return e.code == code; });
  if (vote != votes_.end() && vote->winner != CODE_NO_OVERRIDE) {
    value = vote->winner;
  } else if (code < 0 || static_cast<size_t>(code) >= unicode_.size()) {
    Count(kStatFontCodeOutsideTable);
    return {};
  } else {
    value = unicode_[code];
  }
  if (value == CODE_UNMAPPED) return {};
  std::u16string text;
  *unreliable = false;
  switch (value) {
    case CODE_LIGATURE_FT: text = u"ft"; break;
    case CODE_LIGATURE_FJ: text = u"fj"; break;
    case CODE_LIGATURE_TH: text = u"Th"; break;
    case CODE_SPACE: text = u" "; break;
    default:
      if (value > 0xFFFF) {
        text.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
      } else if (value >= 0) {
        text.push_back(static_cast<char16_t>(value));
      } else {
        // Another special value: a blank, trusted only when the glyph is an empty advance.
        text = u" ";
        FontGlyphBox box;
        const bool emptyAdvance = GetCharWidth(code, &box) > 0 && box.left == box.right && box.top == box.bottom;
        if (!emptyAdvance) *unreliable = true;
      }
  }
  return text;
}

std::u16string PDFFont::NormalizeText(const std::u16string& text, bool* smallCaps) const {
  if (smallCaps) *smallCaps = false;
  std::u16string out;
  out.reserve(text.size());
  for (char16_t u : text) {
    if (IsBlankUnit(u)) {
      out.push_back(u' ');
    } else if (u == 0xAD || u == 0x2212) {
      out.push_back(u'-');
    } else if (u == 0x2BC) {
      out.push_back(u'\'');
    } else if (u >= 0x200B && u <= 0x200F) {
      Count(kStatFontZeroWidthDropped);
    } else if (u == 0x25CF) {
      out.push_back(HasGlyph(u) ? u : char16_t(0x2022));
    } else if (u == 0xF642) {
      out.push_back(HasGlyph(u) ? u : u'%');
    } else if (u >= 0xF643 && u <= 0xF64C) {
      out.push_back(HasGlyph(u) ? u : char16_t(u'0' + (u - 0xF643)));
    } else if (u == 0xF6D9 || u == 0xF8E9) {
      out.push_back(0xA9);
    } else if (u == 0xF721) {
      out.push_back(u'!');
    } else if (u == 0xF724) {
      out.push_back(u'$');
    } else if (u == 0xF726) {
      out.push_back(u'&');
    } else if (u >= 0xF730 && u <= 0xF739) {
      out.push_back(static_cast<char16_t>(u'0' + (u - 0xF730)));
    } else if (u >= 0xF761 && u <= 0xF77A) {
      out.push_back(static_cast<char16_t>(u'a' + (u - 0xF761)));
      if (smallCaps) *smallCaps = true;
    } else if (u >= 0xFB00 && u <= 0xFB04) {
      static const char16_t* const kLigatures[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl"};
      out += kLigatures[u - 0xFB00];
    } else if (u == 0xFB8A || u == 0xFB8B) {
      out.push_back(0x698);
    } else if (u >= 0xFBD3 && u <= 0xFBD6) {
      out.push_back(0x6AD);
    } else if (u == 0xFBD7 || u == 0xFBD8) {
      out.push_back(0x6C7);
    } else if (u == 0xFBD9 || u == 0xFBDA) {
      out.push_back(0x6C6);
    } else if (u == 0xFBDB || u == 0xFBDC) {
      out.push_back(0x6C8);
    } else if (u == 0xFBDD) {
      out.push_back(0x677);
    } else if (u == 0xFBDE || u == 0xFBDF) {
      out.push_back(0x6CB);
    } else if (u == 0xFBE0 || u == 0xFBE1) {
      out.push_back(0x6C5);
    } else {
      out.push_back(u);
    }
  }
  return out;
}

PDFFont::VoteEntry& PDFFont::FindVoteEntry(int32_t code) {
  for (VoteEntry& e : votes_)
    if (e.code == code) return e;
  votes_.push_back(VoteEntry{code, CODE_NO_OVERRIDE, 0, {}});
  return votes_.back();
}

void PDFFont::ElectWinner(VoteEntry& entry) {
  entry.winner = CODE_NO_OVERRIDE;
  int32_t best = 0;
  for (const VoteCandidate& c : entry.candidates) {
    if (c.votes > best) {
      best = c.votes;
      entry.winner = c.value;
    }
  }
}

int PDFFont::AddVote(int32_t code, int32_t unicode) {
  VoteEntry& entry = FindVoteEntry(code);
  auto it = std::find_if(entry.candidates.begin(), entry.candidates.end(),
                         [&](const VoteCandidate& c) { return c.value == unicode; });
  if (it == entry.candidates.end()) {
    entry.candidates.push_back({unicode, 1});
    it = entry.candidates.end() - 1;
  } else {
    ++it->votes;
  }
  const int index = static_cast<int>(it - entry.candidates.begin());
  ElectWinner(entry);
  return index;
}

void PDFFont::AddMiss(int32_t code) {
  VoteEntry& entry = FindVoteEntry(code);
  ++entry.misses;
  ElectWinner(entry);
}
