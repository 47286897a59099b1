// Path construction, painting and clipping.
#include "internal/InterpreterImpl.h"

namespace {

// Path data words: an operation code and its coordinates (16.16, in the path's own space).
enum : int32_t { kMoveTo = 0, kLineTo = 1, kCurveTo = 2, kCurveV = 3, kCurveY = 4, kRect = 5, kClose = 6 };

}  // namespace

bool ContentInterpreter::Impl::PathOperator(const ContentOp& op) {
  const std::string_view name = op.name;
  double n[6];
  // Construction: each operation with the number of coordinates it takes.
  struct Construction {
    std::string_view name;
    int32_t code;
    int coordinates;
  };
  static const Construction kConstructions[] = {{"m", kMoveTo, 2}, {"l", kLineTo, 2}, {"c", kCurveTo, 6},
                                                {"v", kCurveV, 4},  {"y", kCurveY, 4}, {"re", kRect, 4},
                                                {"h", kClose, 0}};
  for (const Construction& c : kConstructions) {
    if (name != c.name) continue;
    if (!TakeNumbers(op, c.coordinates, n)) return false;
    if (path.size() + 1 + c.coordinates > kMaxPathWords) {
      if (!pathTooLong) Warn("path too long; the rest of it is dropped");
      pathTooLong = true;
      return true;
    }
    int32_t code = c.code;
    if (code == kClose && !hasCurrentPoint) return true;
    if ((code == kLineTo || code == kCurveTo || code == kCurveV || code == kCurveY) && !hasCurrentPoint) {
      // Damaged paths start with a line: read it as a move.
      if (code != kLineTo) return false;
      code = kMoveTo;
    }
    AddPathWord(code);
    for (int i = 0; i < c.coordinates; ++i) AddPathWord(Fixed(n[i]));
    switch (code) {
      case kMoveTo:
        startX = currentX = n[0];
        startY = currentY = n[1];
        hasCurrentPoint = true;
        break;
      case kRect:
        startX = currentX = n[0];
        startY = currentY = n[1];
        hasCurrentPoint = true;
        break;
      case kClose:
        currentX = startX;
        currentY = startY;
        break;
      default:
        currentX = n[c.coordinates - 2];
        currentY = n[c.coordinates - 1];
        break;
    }
    return true;
  }
  if (name == "W" || name == "W*") {
    pendingClip = name == "W" ? 1 : 2;
    return true;
  }
  // Painting: stroke bit 1, nonzero fill 2, even-odd fill 4; some close the path first.
  struct PaintCase {
    std::string_view name;
    int op;
    bool close;
  };
  static const PaintCase kPaints[] = {{"S", 1, false}, {"s", 1, true},  {"f", 2, false}, {"F", 2, false},
                                      {"f*", 4, false}, {"B", 3, false}, {"B*", 5, false}, {"b", 3, true},
                                      {"b*", 5, true},  {"n", 0, false}};
  for (const PaintCase& p : kPaints)
    if (name == p.name) {
      Paint(op, p.op, p.close);
      return true;
    }
  return false;
}

void ContentInterpreter::Impl::Paint(const ContentOp& op, int paintOp, bool close) {
  if (close && hasCurrentPoint && path.size() + 1 <= kMaxPathWords) AddPathWord(kClose);
  if (!path.empty()) {
    PathEvent event;
    event.state = Snapshot();
    event.words = &path;
    event.paintOp = paintOp;
    event.setsClip = pendingClip != 0;
    sink.PaintPath(op, event);
    if (pendingClip != 0) {
      ClipEntry entry;
      entry.kind = ClipEntry::Kind::path;
      entry.pathWords = path;
      entry.evenOdd = pendingClip == 2;
      entry.matrix = state.ctm;
      entry.marked = marked;
      PushClip(std::move(entry));
    }
  }
  path.clear();
  pendingClip = 0;
  hasCurrentPoint = false;
  pathTooLong = false;
}

void ContentInterpreter::Impl::PushClip(ClipEntry entry) {
  const int depth = state.clip ? state.clip->depth + 1 : 1;
  if (static_cast<size_t>(depth) > kMaxClipDepth) {
    Warn("too many clip paths in force; later ones are ignored");
    return;
  }
  state.clip = std::make_shared<const ClipNode>(ClipNode{state.clip, std::move(entry), depth});
  Changed();
}
