/*
 * Decodes a recogniser's binary records into characters, lines them up on shared baselines and
 * builds one text run for each. Snapping works through the whole list in order and marks the boxes
 * it cuts; measuring relies on those marks, so it has to come after. Creating a run then takes
 * both the snapped character and its measured copy. Boxes stay in inches until that last step
 * turns them into twips.
 */
#include "RecognisedText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "PDFFont.h"
#include "PDFTextRun.h"

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kLargestBaselineTolerance = 0.02;  // inches

// Assembles the value from its bytes, so the host's byte order does not matter; NaN and infinity
// become 0 to keep later comparisons and clamps meaningful.
double ReadDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return std::isfinite(v) ? v : 0.0;
}

int32_t ReadInt32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined; half an inch gives 720.
int32_t Twips(double inches) {
  const double t = inches * kTwipsPerInch;
  return static_cast<int32_t>(std::clamp(t, -1e9, 1e9));
}

double Tolerance(const RecognisedCharacter& c) { return std::min(c.size / 1440.0, kLargestBaselineTolerance); }

char16_t MeasuredAs(char16_t c) { return c == u'l' ? u'1' : c; }

}  // namespace

bool ReadRecognisedCharacter(const uint8_t* r, size_t size, RecognisedCharacter* out) {
  // The last field read starts at byte 72 and takes eight bytes, so 80 are enough.
  if (r == nullptr || out == nullptr || size < 80) return false;
  *out = RecognisedCharacter{};
  out->character = char16_t(r[0] | r[1] << 8);
  out->bold = r[2] != 0;
  out->italic = r[3] != 0;
  out->underline = r[4] != 0;
  out->fontKind = ReadInt32(r + 8);
  out->size = ReadDouble(r + 16);
  out->left = ReadDouble(r + 24);
  out->top = ReadDouble(r + 32);
  out->right = ReadDouble(r + 40);
  out->bottom = ReadDouble(r + 48);
  out->baseline = ReadDouble(r + 72);
  return true;
}

LogicalFont RecognisedCharacterFont(const RecognisedCharacter& c) {
  LogicalFont f;
  f.height = -static_cast<int32_t>(c.size * 20);
  f.weight = c.bold ? 700 : 400;
  f.italic = c.italic;
  f.underline = c.underline;
  f.charset = 1;
  switch (c.fontKind) {
    case 2:
      f.face = "Arial";
      f.pitchAndFamily = kLogicalVariablePitch | kLogicalFamilySwiss;
      break;
    case 3:
      f.face = "Courier New";
      f.pitchAndFamily = kLogicalFixedPitch;
      break;
    default:
      f.face = "Times New Roman";
      f.pitchAndFamily = kLogicalVariablePitch | kLogicalFamilyRoman;
      break;
  }
  return f;
}

void SnapRecognisedCharacters(std::vector<RecognisedCharacter>& chars) {
  bool haveLine = false;
  double line = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    RecognisedCharacter& c = chars[i];
    const double tolerance = Tolerance(c);
    if (!haveLine || std::fabs(c.baseline - line) > tolerance) {
      // The line keeps the baseline of its first character, so small differences cannot add up
      // along it. At 12 points the tolerance is 12 / 1440 = 0.0083 inch.
      line = c.baseline;
      haveLine = true;
    } else {
      c.baseline = line;
    }
    if (c.top < c.baseline && c.bottom > c.baseline) c.bottom = c.baseline;
    if (i + 1 < chars.size()) {
      const RecognisedCharacter& next = chars[i + 1];
      // The next baseline is not snapped yet, and it is judged here by this character's tolerance,
      // not its own.
      if (std::fabs(next.baseline - c.baseline) <= tolerance && c.right > next.left) {
        c.right = next.left;
        c.overlapped = true;
      }
    }
  }
}

RecognisedCharacter MeasureRecognisedCharacter(const PDFFont& font, const std::vector<RecognisedCharacter>& chars,
                                               size_t i, double* measuredRight) {
  RecognisedCharacter w = chars[i];
  *measuredRight = w.right;
  if (w.italic) return w;
  double left = w.left, right = w.right;
  font.OffsetByGlyphBox(MeasuredAs(w.character), &left, &right, w.size);
  if (w.overlapped && i + 1 < chars.size())
    font.OffsetByGlyphBox(MeasuredAs(chars[i + 1].character), &left, &right, w.size);
  // Only the left edge goes into the copy; the widened right edge is handed back separately and
  // w.right keeps the character's own value.
  w.left = left;
  *measuredRight = right;
  return w;
}

PDFTextRun* CreateOcrTextRun(PDFFont* font, const RecognisedCharacter& r, const RecognisedCharacter& w,
                             double measuredRight) {
  auto* run = new (std::nothrow) PDFTextRun();
  if (run == nullptr) return nullptr;
  run->text = std::u16string(1, r.character);
  run->font = font;
  run->rotatedQuad[0] = {Twips(r.left), Twips(r.bottom)};
  run->rotatedQuad[1] = {Twips(r.right), Twips(r.bottom)};
  run->rotatedQuad[2] = {Twips(r.right), Twips(r.top)};
  run->rotatedQuad[3] = {Twips(r.left), Twips(r.top)};
  run->hasRotatedQuad = true;
  PDFPoint* q = run->Quad();
  q[0] = {Twips(w.left), Twips(w.bottom)};
  q[1] = {Twips(measuredRight), Twips(w.bottom)};
  q[2] = {Twips(w.right), Twips(w.top)};
  q[3] = {Twips(w.left), Twips(w.top)};
  run->origin = {Twips(w.left), Twips(r.baseline)};
  run->filled = 1;
  run->stroked = 0;
  run->renderMode = 0;
  run->textColor = 0;
  run->SetFillColor(0);
  run->fontSize = static_cast<ASFixed>(std::clamp(r.size * 65536.0, 0.0, 2e9));
  // Doubling, truncating and multiplying by ten rounds the size down to half points: 10.7 becomes
  // 21, then 210 twips.
  run->fontSizeTwips = static_cast<int32_t>(std::clamp(r.size * 2, 0.0, 1e8)) * 10;
  run->horizontalScalePercent = 100;
  run->recognised = true;
  run->isProtected = true;
  if (font != nullptr) run->spaceWidthTwips = font->GetSpaceWidth() * run->fontSizeTwips / 1000;
  run->UpdateGeometry();
  // Replaces the quad set above when the run has a text box, so it must follow UpdateGeometry.
  if (run->hasTextBox) std::copy(run->textBox, run->textBox + 4, run->Quad());
  return run;
}
