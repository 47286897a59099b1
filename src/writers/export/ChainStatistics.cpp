/*
 * Gathers statistics on the text of one line chain, a linked list of runs. A single pass counts
 * each character by its Unicode range and notes whether the chain could be a number or an amount
 * of money. After the pass the whole chain is classed once, and then its first run is tested as a
 * list marker. Results leave only through Count, and without a document nothing is scanned.
 */
#include <iterator>

#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "PDFFont.h"
#include "PDFTextRun.h"
#include "UnicodeSpace.h"

namespace {

struct CharacterRange {
  char16_t first;
  char16_t last;
};

// Scripts and blocks the characters of a conversion are counted by.
constexpr CharacterRange kRanges[] = {
    {0x0000, 0x007F}, {0x0080, 0x00FF}, {0x0100, 0x017F}, {0x0180, 0x024F}, {0x0250, 0x02FF},
    {0x0300, 0x036F}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x0500, 0x052F}, {0x0530, 0x058F},
    {0x0590, 0x05FF}, {0x0600, 0x06FF}, {0x0700, 0x074F}, {0x0750, 0x077F}, {0x0900, 0x097F},
    {0x0980, 0x0DFF}, {0x0E00, 0x0E7F}, {0x0E80, 0x0FFF}, {0x1000, 0x10FF}, {0x1100, 0x11FF},
    {0x1E00, 0x1EFF}, {0x1F00, 0x1FFF}, {0x2000, 0x206F}, {0x2070, 0x20CF}, {0x20D0, 0x214F},
    {0x2150, 0x21FF}, {0x2200, 0x22FF}, {0x2300, 0x24FF}, {0x2500, 0x25FF}, {0x2600, 0x27BF},
    {0x2E80, 0x303F}, {0x3040, 0x30FF}, {0x3100, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xAC00, 0xD7AF}, {0xD800, 0xDFFF}, {0xE000, 0xF8FF}, {0xF900, 0xFAFF}, {0xFB00, 0xFFFF},
};
// RangeCounter adds the row number to the base counter, so rows and counters must match in number
// and order.
static_assert(std::size(kRanges) == kStatsExportEnd - kStatsExportCharRangesBase);

// 0x00E9 falls in row 1 and gives the base plus 1; 0x0800 lies in a gap and gives the outside
// counter.
int RangeCounter(char16_t c) {
  for (size_t i = 0; i < std::size(kRanges); ++i)
    if (c >= kRanges[i].first && c <= kRanges[i].last) return kStatsExportCharRangesBase + static_cast<int>(i);
  return kStatsExportCharsOutsideRanges;
}

bool IsCurrencySign(char16_t c) { return c == u'$' || c == 0x20AC || c == 0x00A5; }
bool IsNumberCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || is_unicode_space(c) || c == u'+' || c == u',' || c == u'-' || c == u'.' ||
         IsCurrencySign(c);
}

}  // namespace

void DomainExport::CountChainCharacters(PDFTextRun* head, bool inCell) {
  if (document_ == nullptr) return;
  bool numberOnly = true, hasDigit = false, hasCurrency = false;
  int position = 0;
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    for (char16_t c : r->text) {
      Count(RangeCounter(c));
      // The position runs on across runs, so a bullet opening a later run counts as inside.
      if (c == 0x2022 && position > 0) Count(kStatsExportBulletsInside);
      numberOnly = numberOnly && IsNumberCharacter(c);
      hasDigit = hasDigit || (c >= u'0' && c <= u'9');
      hasCurrency = hasCurrency || IsCurrencySign(c);
      ++position;
    }
  }
  // A digit is required because an empty chain or a lone "-" also passes as number-only. "1,200"
  // is a number, "$5" a currency amount, "12 kg" neither.
  if (numberOnly && hasDigit) {
    if (!hasCurrency)
      Count(kStatsExportNumberChains);
    else
      Count(inCell ? kStatsExportCurrencyChainsInCells : kStatsExportCurrencyChains);
  }
  // A bullet or a symbol-font character starting a line, by what follows it.
  const bool symbol = head->text == u"\u2022" || (head->text.size() == 1 && head->IsSymbolFont());
  // The marker must be a run of its own: a bullet sharing its run with text does not qualify.
  if (!symbol) return;
  PDFTextRun* next = head->NextRun();
  if (next == nullptr)
    Count(kStatsExportSymbolChainAlone);
  else if (next->IsWhitespace())
    Count(kStatsExportSymbolChainSpaced);
  else
    Count(kStatsExportSymbolChainOther);
}
