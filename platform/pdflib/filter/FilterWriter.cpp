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

void FilterWriter::Write(std::string_view bytes) {
  out_.append(bytes);
  out_.push_back('\n');
}

void FilterWriter::FlushPending() {
  if (!pending_) return;
  pending_ = false;
  Write(pendingRaw_);
}

void FilterWriter::Operator(const ContentOp& op) {
  FlushPending();
  if (op.index < 0) return;  // operators the interpreter adds at the end (ET, EMC) are not the stream's
  if (!Draws(op.name)) {
    Write(op.raw);
    return;
  }
  pending_ = true;
  pendingIndex_ = op.index;
  pendingRaw_.assign(op.raw);
}

void FilterWriter::Keep(const ContentOp& op, bool keep) {
  if (!Pending(op)) return;
  pending_ = false;
  if (keep) Write(pendingRaw_);
}

void FilterWriter::PaintPath(const ContentOp& op, const PathEvent& path) {
  if (!Pending(op)) return;
  // "n" and empty paths make no element: they stay as they are.
  if (path.paintOp == 0 || path.words->empty() || plan_.keptDrawing.count(op.index)) return Keep(op, true);
  pending_ = false;
  Write("n");
}

void FilterWriter::ShowText(const ContentOp& op, const TextEvent& text) {
  if (!Pending(op)) return;
  if (text.glyphs->empty() || plan_.keptShows.count(op.index)) return Keep(op, true);
  pending_ = false;
  const TextState& t = text.state->text;
  if (t.renderMode >= 4) {
    // Text that clips keeps clipping, drawn invisibly.
    Write("7 Tr");
    Write(pendingRaw_);
    Write(ContentNumber(t.renderMode) + " Tr");
    return;
  }
  // The text position moves on as the text would have moved it: "'" and '"' also start a new line
  // and '"' sets the spacings.
  if (op.name == "\"" && op.Count() >= 3) {
    Write(ContentNumber(op[op.Count() - 3].number) + " Tw " + ContentNumber(op[op.Count() - 2].number) + " Tc");
  }
  if (op.name == "'" || op.name == "\"") Write("T*");
  const bool vertical = t.font && t.font->IsVertical();
  const double scale = vertical ? t.fontSize : t.fontSize * t.horizontalScale;
  const double moved = vertical ? text.advanceY : text.advanceX;
  if (scale != 0 && moved != 0) Write("[" + ContentNumber(-moved * 1000.0 / scale) + "] TJ");
}

void FilterWriter::DrawImage(const ContentOp& op, const ImageEvent&) {
  Keep(op, plan_.keptDrawing.count(op.index) != 0);
}

void FilterWriter::PaintShading(const ContentOp& op, const ShadingEvent&) {
  Keep(op, plan_.keptDrawing.count(op.index) != 0);
}

void FilterWriter::DrawForm(const ContentOp& op, const FormEvent&) {
  if (!Pending(op)) return;
  auto it = plan_.forms.find(op.index);
  if (it == plan_.forms.end()) return Keep(op, false);
  pending_ = false;
  Write(ContentName(formName_(*it->second)) + " Do");
}

void FilterWriter::BeginMarked(const ContentOp& op, const MarkedEvent& marked) {
  if (!Pending(op)) return;
  if (op.name == "BDC" && plan_.droppedDicts.count(op.index)) {
    pending_ = false;
    Write(ContentName(marked.context->tag) + " BMC");
    return;
  }
  Keep(op, true);
}

std::string FilterWriter::Finish() {
  FlushPending();
  return std::move(out_);
}
