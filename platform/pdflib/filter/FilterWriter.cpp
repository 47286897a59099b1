#include "internal/FilterWriter.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace {

bool Draws(std::string_view name) {
  static const std::unordered_set<std::string_view> kDrawing = {
      "S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n", "Tj", "TJ", "'", "\"", "Do", "BI", "sh", "BDC", "BMC"};
  return kDrawing.count(name) != 0;
}

}  // namespace

std::string ContentNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  if (std::fabs(value) < 0.00005) return "0";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  std::string s(buffer, ec == std::errc() ? end : buffer);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string ContentName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : name) {
    const bool plain = c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) == std::string_view::npos;
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('#');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

void FilterWriter::Operator(const ContentOp& op) { copy_.Take(op, Draws(op.name)); }

void FilterWriter::Keep(const ContentOp& op, bool keep) {
  if (copy_.Holds(op)) copy_.Release(keep);
}

void FilterWriter::PaintPath(const ContentOp& op, const PathEvent& path) {
  if (!copy_.Holds(op)) return;
  // "n" and empty paths make no element: they stay as they are.
  if (path.paintOp == 0 || path.words->empty() || plan_.keptDrawing.count(op.index)) return Keep(op, true);
  copy_.Release(false);
  copy_.Write("n");
}

void FilterWriter::ShowText(const ContentOp& op, const TextEvent& text) {
  if (!copy_.Holds(op)) return;
  if (text.glyphs->empty() || plan_.keptShows.count(op.index)) return Keep(op, true);
  const std::string raw = copy_.Held();
  copy_.Release(false);
  const TextState& t = text.state->text;
  if (t.renderMode >= 4) {
    // Text that clips keeps clipping, drawn invisibly.
    copy_.Write("7 Tr");
    copy_.Write(raw);
    copy_.Write(ContentNumber(t.renderMode) + " Tr");
    return;
  }
  // The text position moves on as the text would have moved it: "'" and '"' also start a new line
  // and '"' sets the spacings.
  if (op.name == "\"" && op.Count() >= 3) {
    copy_.Write(ContentNumber(op[op.Count() - 3].number) + " Tw " + ContentNumber(op[op.Count() - 2].number) + " Tc");
  }
  if (op.name == "'" || op.name == "\"") copy_.Write("T*");
  const bool vertical = t.font && t.font->IsVertical();
  const double scale = vertical ? t.fontSize : t.fontSize * t.horizontalScale;
  const double moved = vertical ? text.advanceY : text.advanceX;
  if (scale != 0 && moved != 0) copy_.Write("[" + ContentNumber(-moved * 1000.0 / scale) + "] TJ");
}

void FilterWriter::DrawImage(const ContentOp& op, const ImageEvent&) {
  Keep(op, plan_.keptDrawing.count(op.index) != 0);
}

void FilterWriter::PaintShading(const ContentOp& op, const ShadingEvent&) {
  Keep(op, plan_.keptDrawing.count(op.index) != 0);
}

void FilterWriter::DrawForm(const ContentOp& op, const FormEvent&) {
  if (!copy_.Holds(op)) return;
  auto it = plan_.forms.find(op.index);
  if (it == plan_.forms.end()) return Keep(op, false);
  copy_.Release(false);
  copy_.Write(ContentName(formName_(*it->second)) + " Do");
}

void FilterWriter::BeginMarked(const ContentOp& op, const MarkedEvent& marked) {
  if (!copy_.Holds(op)) return;
  if (op.name == "BDC" && plan_.droppedDicts.count(op.index)) {
    copy_.Release(false);
    copy_.Write(ContentName(marked.context->tag) + " BMC");
    return;
  }
  Keep(op, true);
}

std::string FilterWriter::Finish() { return copy_.Finish(); }
