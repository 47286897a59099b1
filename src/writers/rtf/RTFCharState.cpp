#include "RTFCharState.h"

#include "RTFEscape.h"

namespace {

void ChangeNumber(int32_t& current, int32_t wanted, const char* word, std::string& out) {
  if (current == wanted) return;
  current = wanted;
  AppendControl(out, word, wanted);
}

// "\b" switches on, "\b0" off.
void ChangeFlag(bool& current, bool wanted, const char* word, std::string& out) {
  if (current == wanted) return;
  current = wanted;
  out += word;
  if (!wanted) out += '0';
}

}  // namespace

void RTFCharState::ChangeTo(const RTFCharState& wanted, std::string& out) {
  const size_t start = out.size();
  ChangeNumber(scale, wanted.scale, "\\charscalex", out);
  ChangeNumber(font, wanted.font, "\\f", out);
  ChangeNumber(size, wanted.size, "\\fs", out);
  ChangeNumber(color, wanted.color, "\\cf", out);
  ChangeFlag(bold, wanted.bold, "\\b", out);
  ChangeFlag(italic, wanted.italic, "\\i", out);
  ChangeFlag(underline, wanted.underline, "\\ul", out);
  ChangeFlag(strike, wanted.strike, "\\strike", out);
  ChangeFlag(smallCaps, wanted.smallCaps, "\\scaps", out);
  ChangeFlag(caps, wanted.caps, "\\caps", out);
  ChangeFlag(shadow, wanted.shadow, "\\shad", out);
  // One of superscript and subscript at a time: each change writes what is in force afterwards.
  const char* position = wanted.superscript ? "\\super" : wanted.subscript ? "\\sub" : "\\nosupersub";
  const char* positionForSub = wanted.subscript ? "\\sub" : wanted.superscript ? "\\super" : "\\nosupersub";
  if (superscript != wanted.superscript) out += position;
  if (subscript != wanted.subscript) out += positionForSub;
  superscript = wanted.superscript;
  subscript = wanted.subscript;
  ChangeNumber(raise, wanted.raise, "\\up", out);
  ChangeNumber(lower, wanted.lower, "\\dn", out);
  ChangeNumber(kerning, wanted.kerning, "\\kerning", out);
  trailingSpacing = wanted.trailingSpacing;
  if (out.size() > start) out += ' ';
}
