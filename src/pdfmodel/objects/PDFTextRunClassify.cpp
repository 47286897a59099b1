// What a chain starts with: a bullet, a list number, or a leader of dots or dashes.
#include <string>

#include "PDFFont.h"
#include "PDFTextRun.h"

namespace {

// The run after a label: past one blank run, and only when text follows.
bool FindTextStart(const PDFTextRun* after, PDFTextRun** textStart) {
  // A caller that passes no textStart gets true without a look at what follows the label.
  if (textStart == nullptr) return true;
  const PDFTextRun* start = after;
  if (start != nullptr && start->IsWhitespace()) start = start->NextRun();
  if (start == nullptr || start->CountChainTextChars() < 1) return false;
  *textStart = const_cast<PDFTextRun*>(start);
  return true;
}

bool IsLabelChar(char16_t c, bool first) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || c == u'.' || c == u')' || (first && c == u'(');
}

}  // namespace

bool PDFTextRun::IsBullet(PDFTextRun** textStart) const {
  const bool bulletChar = !text.empty() && (text[0] == 0x2022 || text[0] == 0xB7);
  if (!bulletChar && !IsSymbolFont()) return false;
  const PDFTextRun* next = NextRun();
  if (next == nullptr) return false;
  // The next run must be blank or stand off by half the font size: at 240 twips, by 120.
  if (extraSpacing < fontSizeTwips / 2 && !next->IsWhitespace()) return false;
  return FindTextStart(next, textStart);
}

// Reads the label from runs of one character each: "12.", "a." and "(b)" pass, "iv." and "ab"
// fail. Capitals are not label characters, so "A." leaves the label empty and fails too.
bool PDFTextRun::IsListNumber(PDFTextRun** textStart) const {
  if (text.size() != 1 || text[0] == u'.') return false;
  std::u16string label;
  bool alphabetic = false;
  int gap = 0;
  const PDFTextRun* t = this;
  for (;; t = t->NextRun()) {
    if (t == nullptr) return false;  // the chain ends inside the label
    if (t->text.size() != 1) return false;
    const char16_t c = t->text[0];
    if (!IsLabelChar(c, label.empty())) break;
    if (label.size() == 64) return false;
    label.push_back(c);
    alphabetic |= c >= u'a' && c <= u'z';
    gap = t->extraSpacing;
  }
  if (label.empty() || label[0] == u'.' || label[0] == u')') return false;
  if (alphabetic) {
    const bool letterDot = label.size() == 2 && label[1] == u'.';
    const bool bracketed = label.size() == 3 && label[0] == u'(' && label[2] == u')';
    if (!letterDot && !bracketed) return false;
  }
  if (t->IsWhitespace()) {
    const int formatSpace = t->font != nullptr ? t->font->GetFontFileSpaceWidth() * t->fontSizeTwips / 1000 : 0;
    gap += t->extraSpacing + formatSpace;
  }
  // A number without a closing mark needs a wide gap. At 240 twips a blank of 250 thousandths adds
  // 60, less than the 120 needed, so with no other spacing "2023 was" fails while "2023. was"
  // passes.
  if (gap < fontSizeTwips / 2 && label.back() != u'.' && label.back() != u')') return false;
  return FindTextStart(t, textStart);
}

// True once five dots or five dashes are met anywhere in the chain with nothing but blank runs
// between them, so ". . . . ." counts. The other sign starts the count again.
bool PDFTextRun::IsLeader(uint8_t* dashKind) const {
  if (GetPrev() != nullptr) return false;
  int dots = 0, dashes = 0;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    const bool blank = r->IsWhitespace();
    for (char16_t c : r->text) {
      if (c == u'.') {
        ++dots;
        dashes = 0;
      } else if (c == u'-') {
        ++dashes;
        dots = 0;
      } else if (!blank) {
        dots = dashes = 0;
      }
      if (dots == 5 || dashes == 5) {
        if (dashKind) *dashKind = dots == 5 ? 0 : 1;
        return true;
      }
    }
  }
  return false;
}
