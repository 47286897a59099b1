// Text elements into one-character text runs: the Unicode text, the matrix, size and scaling, the
// angle and orientation, the colours from the render mode, the quad and glyph box, the spacing.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include "DocumentContext.h"
#include "MatrixDecompose.h"
#include "PDFFont.h"
#include "PDFGraphicState.h"
#include "PDFTextRun.h"
#include "LetterSpacing.h"
#include "LibraryUnicode.h"
#include "PageGeometry.h"
#include "PageReader.h"
#include "ReaderClipSeam.h"
#include "ReaderStatistics.h"
#include "SurrogatePairs.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxCodeBytes = 256;
// Longest Unicode text taken from the library for one code (bytes of UTF-16).
constexpr int32_t kMaxTranslationBytes = 256;
constexpr ASFixed kType3DefaultSize = 7 * fixedOne;
constexpr ASFixed kType3TinySize = 0x18000;  // 1.5

using Quad = ASFixedPoint[4];

// A valid surrogate pair is one character beyond U+FFFF and stays (counted); a lone surrogate
// names no character and becomes a space. True when anything was replaced.
bool ReplaceLoneSurrogates(std::u16string* text, DocumentContext* context) {
  if (std::none_of(text->begin(), text->end(), [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; })) return false;
  bool replaced = false;
  for (size_t i = 0; i < text->size(); ++i) {
    char16_t& u = (*text)[i];
    if (IsHighSurrogate(u) && i + 1 < text->size() && IsLowSurrogate((*text)[i + 1])) {
      CountStatistic(context, kStatTextSurrogate);
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      u = u' ';
      replaced = true;
    }
  }
  return replaced;
}

void MapQuad(const ASFixedMatrix& m, const Quad in, Quad out) {
  for (int i = 0; i < 4; ++i) ASFixedMatrixTransform(&out[i], &m, &in[i]);
}

// The box x0..x1, y0..y1 of text space as a ring (top-left, top-right, bottom-right, bottom-left)
// mapped through m.
void BoxQuad(const ASFixedMatrix& m, ASFixed x0, ASFixed y0, ASFixed x1, ASFixed y1, Quad out) {
  const Quad box = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  MapQuad(m, box, out);
}

// The quad's end edge (corners 1 and 2) moved by by along its baseline (corner 0 to 1).
void WidenAlongBaseline(Quad quad, ASFixed by) {
  const double dx = static_cast<double>(quad[1].h) - quad[0].h, dy = static_cast<double>(quad[1].v) - quad[0].v;
  const double length = std::hypot(dx, dy);
  // Spacing that takes back the whole advance leaves the glyph's own box.
  if (by == 0 || length <= 0 || -static_cast<double>(by) >= length) return;
  const ASFixed mx = TruncateToInt32(dx / length * by), my = TruncateToInt32(dy / length * by);
  for (int i : {1, 2}) {
    quad[i].h += mx;
    quad[i].v += my;
  }
}

ASFixed PerMille(int32_t units) { return DoubleToFixed(units / 1000.0); }

double Distance(const ASFixedPoint& a, const ASFixedPoint& b) {
  return std::hypot(static_cast<double>(a.h) - b.h, static_cast<double>(a.v) - b.v);
}

// atan(num / den) with the quotient's infinities and no NaN.
double AtanOfRatio(double num, double den) {
  if (den != 0) return std::atan(num / den);
  if (num > 0) return kPi / 2;
  if (num < 0) return -kPi / 2;
  return 0;
}

// First of the quotients whose divisor is not (nearly) zero, truncated.
ASFixed FirstQuotient(std::initializer_list<std::pair<double, double>> quotients) {
  for (const auto& [n, d] : quotients)
    if (std::fabs(d) > 1e-9) return TruncateToInt32(n / d);
  return 0;
}

// What a character's text matrix says of its size and direction.
struct TextGeometry {
  ASFixed horizontalScale = fixedOne;
  ASFixed fontSize = fixedOne;
  ASFixed angle = 0;  // degrees in 16.16
  int32_t orientation = 0;
  bool shearFallback = false;
};

}  // namespace

void PageReader::ReadText(PDFObjectDomain* domain, PDEText text, const ASFixedMatrix* matrix, ASFixed fillAlpha,
                          ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext, bool asClip) {
  if (domain == nullptr || (context_ != nullptr && !context_->Options().readText)) return;
  int32_t runs = 0;
  if (PDFLTry([&] { runs = PDETextGetNumRuns(text); }) != kASErrNone) {
    CountStatistic(context_, kStatTextElementError);
    return;
  }
  for (int32_t r = 0; r < runs; ++r) {
    int32_t chars = 0;
    int32_t first = 0;
    TextRunSource source;
    CosObj fontDict;
    if (PDFLTry([&] {
          chars = PDETextRunGetNumChars(text, r);
          first = PDETextRunGetCharOffset(text, r);
          source.libraryFont = PDETextGetFont(text, kPDETextRun, r);
          fontDict = PDEFontGetCosObj(source.libraryFont);
        }) != kASErrNone) {
      CountStatistic(context_, kStatTextElementError);
      continue;
    }
    source.font = FontFor(fontDict);
    if (source.font == nullptr) continue;
    PDFGraphicState gs;
    if (!asClip) {
      PDEGraphicState state;
      if (PDFLTry([&] { PDETextGetGState(text, kPDETextRun, r, &state, sizeof state); }) != kASErrNone) {
        CountStatistic(context_, kStatTextRunStateError);
        continue;
      }
      gs.SetFromPDE(&state, transforms_);
    }
    PDETextState textState;
    const bool stateRead =
        PDFLTry([&] { PDETextGetState(text, kPDETextRun, r, &textState, sizeof textState); }) == kASErrNone;
    if (stateRead) textState.charSpacing = LetterSpacing(text, first, chars, textState, *source.font);
    source.text = text;
    source.matrix = matrix;
    source.state = stateRead ? &textState : nullptr;
    source.gs = &gs;
    source.fillAlpha = fillAlpha;
    source.strokeAlpha = strokeAlpha;
    source.clip = clip;
    source.opaqueContext = opaqueContext;
    source.asClip = asClip;
    PDFTextRun* previous = nullptr;
    for (int32_t k = 0; k < chars; ++k) {
      std::unique_ptr<PDFTextRun> run(BuildTextRun(source, first + k));
      const int32_t number = textRunCounter_++;
      if (!run) {
        previous = nullptr;
        continue;
      }
      run->characterNumber = number;
      PDFTextRun* added = run.get();
      if (!domain->AddChild(run.get())) throw std::bad_alloc();
      run.release();
      if (previous != nullptr) previous->LinkNext(added);
      previous = added;
    }
  }
}

PDFTextRun* PageReader::BuildTextRun(const TextRunSource& source, int charIndex) {
  const PDEText text = source.text;
  const ASFixedMatrix* matrix = source.matrix;
  PDFFont* font = source.font;
  const PDFGraphicState* gs = source.gs;
  const bool asClip = source.asClip;
  // The character's code.
  uint8_t bytes[kMaxCodeBytes];
  int32_t byteCount = 0;
  if (PDFLTry([&] {
        byteCount = PDETextGetNumBytes(text, kPDETextChar, charIndex);
        if (byteCount >= kMaxCodeBytes || byteCount < 1) return;
        PDETextGetText(text, kPDETextChar, charIndex, bytes);
      }) != kASErrNone)
    return nullptr;
  if (byteCount >= kMaxCodeBytes) {
    CountStatistic(context_, kStatTextCodeTooLong);
    return nullptr;
  }
  if (byteCount != 1 && byteCount != 2) {
    CountStatistic(context_, kStatTextCodeBytes);
    return nullptr;
  }
  const int32_t code = byteCount == 1 ? bytes[0] : bytes[0] * 256 + bytes[1];

  // Its Unicode text: the font's table, else the library's translation, else the byte itself.
  bool unreliable = false;
  std::u16string unicode = font->GetUnicode(code, &unreliable);
  if (unicode.empty()) {
    int32_t size = 0;
    const ASErrorCode error = PDFLTry(
        [&] { size = TranslateCodeToUnicode(source.libraryFont, bytes, byteCount, kMaxTranslationBytes, &unicode); });
    if (error != kASErrNone) {
      unicode.clear();
      CountStatistic(context_, kStatTextTranslationFailed);
    } else if (size <= 0) {
      unicode.assign(1, u' ');
      unreliable = true;
    } else {
      CountStatistic(context_, kStatTextLibraryTranslation);
      unreliable = false;
    }
    if (unicode.empty() && byteCount == 1) unicode.push_back(static_cast<char16_t>(bytes[0]));
  }
  std::u16string normalized = font->NormalizeText(unicode, nullptr);
  if (normalized != unicode) CountStatistic(context_, kStatTextNormalized);
  if (ReplaceLoneSurrogates(&normalized, context_)) unreliable = true;
  if (normalized.empty()) {
    CountStatistic(context_, kStatTextEmpty);
    return nullptr;
  }
  const bool onePair = normalized.size() == 2 && IsHighSurrogate(normalized[0]) && IsLowSurrogate(normalized[1]);
  if (normalized.size() > 1 && !onePair) CountStatistic(context_, kStatTextLigature);

  // Text matrix and text state.
  ASFixedMatrix tm;
  if (PDFLTry([&] { PDETextGetTextMatrix(text, kPDETextChar, charIndex, &tm); }) != kASErrNone) {
    CountStatistic(context_, kStatTextMatrixFailed);
    return nullptr;
  }
  if (source.state == nullptr) {
    CountStatistic(context_, kStatTextStateFailed);
    return nullptr;
  }
  const PDETextState& ts = *source.state;
  const int32_t renderMode = asClip ? 0 : ts.renderMode;
  if (renderMode == 3 || renderMode == 7) {
    CountStatistic(context_, kStatTextInvisible);
    return nullptr;
  }
  bool filled = renderMode == 0 || renderMode == 4 || renderMode == 2 || renderMode == 6;
  bool stroked = renderMode == 1 || renderMode == 5 || renderMode == 2 || renderMode == 6;

  // Colours.
  int32_t fill = 0;
  int32_t stroke = 0;
  const bool textOutput = context_ != nullptr && context_->Options().outputType == PDFOUT_TEXT;
  if (!textOutput && !asClip) {
    fill = filled && gs != nullptr ? gs->GetFillRGB() : -1;
    stroke = stroked && gs != nullptr ? gs->GetStrokeRGB() : -1;
    filled = filled && fill != -1;
    stroked = stroked && stroke != -1;
    if (!filled) fill = -1;
    if (!stroked) stroke = -1;
  }
  if (!filled && !stroked) {
    CountStatistic(context_, kStatTextUnpainted);
    return nullptr;
  }
  CountStatistic(context_, !filled ? kStatTextStrokeOnly : stroked ? kStatTextFillAndStroke : -1);
  const int32_t textColour = filled ? fill : stroke;
  if (filled && stroked && fill == stroke) {
    stroked = false;  // the stroke only repeats the fill
    stroke = -1;
  }
  bool oversized = !(filled && !stroked);

  ASFixedMatrix TM;
  ASFixedMatrixConcat(&TM, matrix, &tm);
  ASFixedPoint advance{0, 0};
  if (PDFLTry([&] { PDETextGetAdvanceWidth(text, kPDETextChar, charIndex, &advance); }) != kASErrNone) {
    advance = {0, 0};
    CountStatistic(context_, kStatTextAdvanceFailed);
  }
  const int32_t ascent = font->GetAscent(false);
  const int32_t descent = font->GetDescent(false);
  const bool type3 = font->IsType3();
  const bool metricsBox = ascent > descent && descent <= 0;

  // Glyph box.
  Quad glyphBox;
  Quad penBox;  // a Type 3 glyph's box up to the pen's advance
  bool hasGlyphBox = false;
  FontGlyphBox box;
  const int32_t fontWidth = type3 ? 0 : font->GetCharWidth(code, &box);
  const ASFixed boxWidth = fontWidth > 0 ? PerMille(fontWidth) : advance.h;
  if (type3) {
    if (const Type3GlyphRecord* glyph = font->GetType3Glyph(code)) {
      ASFixedMatrix fm;
      font->GetFontMatrix(&fm);
      ASFixedMatrix glyphToPage;
      ASFixedMatrixConcat(&glyphToPage, &TM, &fm);
      // From the pen's place, as other fonts' boxes are, not from where the ink starts: the gap
      // after a glyph is then what the pen moved beyond its advance, and a narrow glyph of a
      // typewriter face (its period) does not stand a word's space from the next.
      const ASFixed from = std::min({ASFixed{0}, glyph->left, glyph->wx});
      BoxQuad(glyphToPage, from, glyph->bottom, std::max(glyph->right, glyph->wx), glyph->top, glyphBox);
      // The run ends where the pen does, as other fonts' runs do: ink that hangs past the advance
      // (a bold or italic f) would narrow the gap to the next word. An advance of under half the
      // ink's width says nothing of the glyph and the ink stands.
      const bool advanceHolds = glyph->wx > 0 && glyph->wx < glyph->right && 2 * int64_t{glyph->wx} >= glyph->right;
      BoxQuad(glyphToPage, from, glyph->bottom, advanceHolds ? glyph->wx : std::max(glyph->right, glyph->wx),
              glyph->top, penBox);
      hasGlyphBox = true;
    }
  } else if (box.left == box.right && box.top == box.bottom) {
    if (metricsBox && font->IsEmbedded()) {
      BoxQuad(TM, 0, PerMille(descent), boxWidth, PerMille(ascent), glyphBox);
      hasGlyphBox = true;
    }
  } else {
    BoxQuad(TM, PerMille(box.left), PerMille(box.bottom), PerMille(box.right), PerMille(box.top), glyphBox);
    hasGlyphBox = true;
  }

  // The quad: the library's, unless the width looks wrong.
  Quad quad;
  bool libraryQuad = false;
  const bool suspicious =
      fontWidth > 0 && (std::fabs(fontWidth / 1000.0 - FixedToDouble(advance.h)) > fontWidth / 3000.0 ||
                        ts.wordSpacing > advance.h || ts.charSpacing > advance.h || normalized[0] == 0x221A ||
                        advance.h == 0);
  auto readLibraryQuad = [&] {
    ASFixedQuad q;
    if (PDFLTry([&] { PDETextGetQuad(text, kPDETextChar, charIndex, &q); }) != kASErrNone) return false;
    const Quad ring = {q.tl, q.tr, q.br, q.bl};
    MapQuad(*matrix, ring, quad);
    return true;
  };
  if (!suspicious) {
    libraryQuad = readLibraryQuad();
    if (!libraryQuad) CountStatistic(context_, kStatTextQuadFailed);
  }
  if (!libraryQuad) {
    if (fontWidth > 0) CountStatistic(context_, kStatTextSuspiciousWidth);
    if (ascent > descent) {
      BoxQuad(TM, 0, PerMille(descent), boxWidth, PerMille(ascent), quad);
    } else if (!(libraryQuad = readLibraryQuad())) {
      CountStatistic(context_, kStatTextQuadFailed);
      return nullptr;
    }
  }

  // Size, scaling and direction.
  TextGeometry g;
  if (type3) {
    int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
    DecomposeMatrix(&TM, &angle, &xScale, &yScale, &mirrored, context_);
    // A capital or a figure stands about three quarters of the type size high, a letter of the
    // x-height (no ascender, no descender) about half.
    const char16_t c = normalized.size() == 1 ? normalized[0] : 0;
    const bool capital = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    const bool xHeight = c != 0 && std::u16string_view(u"acemnorsuvwxz").find(c) != std::u16string_view::npos;
    if (hasGlyphBox && yScale > 0 && (capital || xHeight)) {
      const double height = Distance(glyphBox[3], glyphBox[0]) / yScale;
      if (capital) font->AddMeasure(height * 4 / 3);
      else font->AddLowerCaseMeasure(height * 2);
      CountStatistic(context_, kStatType3SizeSample);
    }
    double mean = 0;
    if (font->GetMeanMeasure(&mean)) {
      g.fontSize = TruncateToInt32(yScale * mean);
    } else {
      g.fontSize = kType3DefaultSize;
      CountStatistic(context_, kStatType3NoSamples);
    }
    if (hasGlyphBox) {
      std::copy(penBox, penBox + 4, quad);
      libraryQuad = false;
    }
    g.horizontalScale = g.fontSize;
  } else {
    const double a = TM.a, b = TM.b, c = TM.c, d = TM.d;
    if (TM.b == 0 && TM.c == 0 && TM.a > 0) {
      // Upright text, the common case: what the angles below give for it, without them.
      g.horizontalScale = TM.a;
      g.fontSize = TM.d;
      if (g.fontSize < 0) {
        g.fontSize = -g.fontSize;
        CountStatistic(context_, kStatTextNegativeSize);
      }
    } else if (const double t1 = AtanOfRatio(b, a), t2 = AtanOfRatio(-c, d); std::fabs(t1 - t2) < 0.015) {
      double theta = t1;
      if (a < 0) {
        theta += kPi;
      } else if (t1 < 0) {
        theta += 2 * kPi;
      }
      const double cs = std::cos(theta), sn = std::sin(theta);
      g.horizontalScale = FirstQuotient({{a + b, cs + sn}, {a, cs}, {b, sn}});
      g.fontSize = FirstQuotient({{d + c, cs - sn}, {-c, sn}, {d, cs}});
      if (g.horizontalScale <= 0) {
        CountStatistic(context_, kStatTextBadHorizontalScale);
        return nullptr;
      }
      if (g.fontSize < 0) {
        g.fontSize = -g.fontSize;
        CountStatistic(context_, kStatTextNegativeSize);
      }
      if (std::fabs(theta) < 0.02 || std::fabs(theta - 2 * kPi) < 0.02) {
        theta = 0;
      } else if (std::fabs(theta - kPi / 2) < 0.02) {
        g.orientation = 2;
        theta = kPi / 2;
        CountStatistic(context_, kStatTextAt90);
      } else if (std::fabs(theta - 3 * kPi / 2) < 0.02) {
        g.orientation = 1;
        theta = 3 * kPi / 2;
        CountStatistic(context_, kStatTextAt270);
      } else {
        g.orientation = 3;
        CountStatistic(context_, kStatTextOtherAngle);
      }
      double degrees = 2 * kPi - theta;
      if (degrees >= 2 * kPi) degrees -= 2 * kPi;
      g.angle = TruncateToInt32(degrees * 180 * 65536 / kPi);
    } else if (quad[0].v == quad[1].v && quad[3].v == quad[2].v && TM.b == 0) {
      g.horizontalScale = TM.a;
      g.fontSize = TM.d;
      g.shearFallback = true;
      CountStatistic(context_, kStatTextShearedAsDiagonal);
      if (g.horizontalScale <= 0) {
        CountStatistic(context_, kStatTextBadHorizontalScale);
        return nullptr;
      }
      if (g.fontSize < 0) {
        g.fontSize = -g.fontSize;
        CountStatistic(context_, kStatTextNegativeSize);
      }
    } else {
      CountStatistic(context_, kStatTextSkewedAsIdentity);
      g.horizontalScale = fixedOne;
      g.fontSize = fixedOne;
    }
  }
  if (g.orientation != 0) oversized = true;
  if (oversized && !type3 && metricsBox && font->IsEmbedded()) {
    BoxQuad(TM, 0, PerMille(descent), boxWidth, PerMille(ascent), glyphBox);
    hasGlyphBox = true;
  }
  if (type3 && g.fontSize <= kType3TinySize) {
    g.fontSize = g.horizontalScale = kType3DefaultSize;
    CountStatistic(context_, kStatType3TinySize);
  }

  // The run.
  auto run = std::make_unique<PDFTextRun>();
  run->SetMatrix(*matrix);
  run->SetFillColor(fill);
  run->SetStrokeColor(stroke);
  run->text = std::move(normalized);
  run->textMatrix = TM;
  run->origin = PDFPoint{TM.h, TM.v};
  run->fontSize = g.fontSize;
  run->fontWidth = g.horizontalScale;
  if (g.horizontalScale == g.fontSize || g.fontSize == 0) {
    run->horizontalScaling = 100 * fixedOne;
  } else {
    const double ratio = static_cast<double>(g.horizontalScale) / g.fontSize;
    run->horizontalScaling = ratio > 0 ? TruncateToInt32(ratio * 6553600) : 100 * fixedOne;
  }
  run->rotation = g.angle;
  run->orientation = g.orientation;
  run->textColor = textColour;
  run->filled = filled ? 1 : 0;
  run->stroked = stroked ? 1 : 0;
  run->oversized = oversized ? 1 : 0;
  run->font = font;
  run->spaceWidth = TruncateToInt32(font->GetSpaceWidth() * static_cast<double>(g.fontSize) * 0.001);
  run->renderMode = renderMode;
  run->glyphCode = code;
  run->isProtected = unreliable;
  if (unreliable) CountStatistic(context_, kStatTextUnreliable);
  run->SetGraphicState(gs, source.fillAlpha, source.strokeAlpha);
  AttachClip(run.get(), source.clip);
  run->SetOpaqueContext(source.opaqueContext);
  if (hasGlyphBox && oversized) {
    std::copy(glyphBox, glyphBox + 4, quad);
  } else if ((libraryQuad || !type3) && ts.fontSize != 0) {
    const ASFixed scale = g.orientation == 0 ? g.horizontalScale : g.fontSize;
    ASFixed spacing = ASFixedDiv(ASFixedMul(ts.charSpacing, scale), ts.fontSize);
    if (run->text.back() == u' ') spacing += ASFixedDiv(ASFixedMul(ts.wordSpacing, scale), ts.fontSize);
    run->characterSpacing = spacing;
    // A run spans its glyph's advance and the spacing after it, as the layout measures runs: the
    // glyph ends its spacing short of the run's end.
    WidenAlongBaseline(quad, spacing);
  }
  std::copy(quad, quad + 4, run->pdfQuad);
  if (hasGlyphBox) {
    std::copy(glyphBox, glyphBox + 4, run->pdfRotatedQuad);
    run->hasRotatedQuad = true;
  }
  run->UpdateLineWidth();
  return run.release();
}
