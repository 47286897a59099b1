#include "PolygonClipper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kClip = 0;
constexpr int kSubject = 1;
constexpr int kAbove = 0;
constexpr int kBelow = 1;

enum BundleState : uint8_t { kUnbundled, kBundleHead, kBundleTail };

// Next horizontal-edge state: [current state][2 x (exists - 1) + new parity]; 0 none, 1 bottom, 2 top.
constexpr int kNextHorizontalState[3][6] = {
    {1, 2, 2, 1, 0, 0},
    {0, 0, 0, 0, 2, 2},
    {0, 0, 0, 0, 1, 1},
};

struct VertexNode {
  double x;
  double y;
  VertexNode* next;
};

// An output contour under construction. Merged contours hand their vertex chain to another one, which
// becomes their proxy; only a contour that is its own proxy still owns a chain (and is active).
struct OutPolygon {
  OutPolygon* proxy;
  VertexNode* first;
  VertexNode* last;
  bool hole;
};

struct Edge {
  tVertex bottom;
  tVertex top;
  double xb;  // x at the bottom of the current beam
  double xt;  // x at its top
  double dx;  // change of x per unit of y
  int kind;   // kClip or kSubject
  int bundle[2][2];
  int side[2];
  BundleState state[2];
  OutPolygon* out[2];
  Edge* prev;  // active edge table
  Edge* next;
  Edge* successor;  // next edge up the same bound
  Edge* nextBound;  // next bound starting at the same local minimum
};

struct Bound {
  double y;
  Edge* first;
  size_t order;  // insertion order, kept among equal bounds
};

struct LocalMinimum {
  double y;
  Edge* firstBound;
};

struct Crossing {
  Edge* e0;
  Edge* e1;
  double x;
  double y;  // measured from the bottom of the beam
  size_t order;
};

struct SortedEdge {
  Edge* edge;
  double xb;
  double xt;
  double dx;
  SortedEdge* before;
};

// An active edge's place key: x at the beam's bottom, then dx.
struct EdgeKey {
  double xb;
  double dx;
};

bool KeyBelow(const EdgeKey& a, const EdgeKey& b) { return a.xb < b.xb || (a.xb == b.xb && a.dx < b.dx); }

bool HasNaN(const EdgeKey& k) { return std::isnan(k.xb) || std::isnan(k.dx); }

struct Box {
  double xmin = DBL_MAX;
  double ymin = DBL_MAX;
  double xmax = -DBL_MAX;
  double ymax = -DBL_MAX;
};

bool IsEmpty(const tPolygon* p) { return p->count == 0; }

bool IsWellFormed(const tPolygon* p) {
  if (p->count < 0) return false;
  if (p->count > 0 && p->contour == nullptr) return false;
  for (int32_t c = 0; c < p->count; ++c) {
    const tContour& contour = p->contour[c];
    if (contour.count < 0 || (contour.count > 0 && contour.vertices == nullptr)) return false;
    for (int32_t i = 0; i < contour.count; ++i) {
      if (!std::isfinite(contour.vertices[i].x) || !std::isfinite(contour.vertices[i].y)) return false;
    }
  }
  return true;
}

Box ContourBox(const tContour& contour) {
  Box box;
  for (int32_t i = 0; i < contour.count; ++i) {
    box.xmin = std::min(box.xmin, contour.vertices[i].x);
    box.ymin = std::min(box.ymin, contour.vertices[i].y);
    box.xmax = std::max(box.xmax, contour.vertices[i].x);
    box.ymax = std::max(box.ymax, contour.vertices[i].y);
  }
  return box;
}

bool BoxesOverlap(const Box& a, const Box& b) {
  return !(a.xmax < b.xmin || a.xmin > b.xmax || a.ymax < b.ymin || a.ymin > b.ymax);
}

// Contours whose boxes meet nothing of the other input cannot change an intersection or difference.
void SelectContours(tClipOperation op, const tPolygon* subject, const tPolygon* clip,
                    std::vector<uint8_t>& useSubject, std::vector<uint8_t>& useClip) {
  useSubject.assign(subject->count, 1);
  useClip.assign(clip->count, 1);
  if ((op != CLIP_INTERSECTION && op != CLIP_DIFFERENCE) || subject->count == 0 || clip->count == 0) return;
  std::vector<Box> subjectBoxes(subject->count);
  std::vector<Box> clipBoxes(clip->count);
  for (int32_t s = 0; s < subject->count; ++s) subjectBoxes[s] = ContourBox(subject->contour[s]);
  for (int32_t c = 0; c < clip->count; ++c) clipBoxes[c] = ContourBox(clip->contour[c]);
  std::vector<uint8_t> subjectMeetsClip(subject->count, 0);
  for (int32_t c = 0; c < clip->count; ++c) {
    bool meets = false;
    for (int32_t s = 0; s < subject->count; ++s) {
      if (BoxesOverlap(subjectBoxes[s], clipBoxes[c])) {
        meets = true;
        subjectMeetsClip[s] = 1;
      }
    }
    useClip[c] = meets;
  }
  if (op == CLIP_INTERSECTION) useSubject = subjectMeetsClip;
}

template <typename T>
T* AllocateArray(size_t n) {
  if (n == 0) return nullptr;
  void* p = std::calloc(n, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

class Sweep {
 public:
  explicit Sweep(tClipOperation op) : op_(op) {}

  void AddInput(const tPolygon* polygon, int kind, const std::vector<uint8_t>& use);
  bool HasLocalMinima() const { return !bounds_.empty(); }
  // Runs the sweep and writes the contours it found into result (which must be empty).
  void Run(tPolygon* result);

 private:
  void AddContourBounds(const std::vector<tVertex>& v, int kind, std::vector<Edge>& edges, size_t& used);
  void AddBound(const std::vector<tVertex>& v, size_t start, int step, int kind, std::vector<Edge>& edges,
                size_t& used);
  void BuildLocalMinimumTable();

  void InsertIntoActiveTable(Edge* edge);
  void InsertBounds(Edge* firstBound);
  void BundleAbove(double yb);
  void ClassifyBoundaries(double yb);
  void ApplyBoundaryAction(int vertexClass, Edge* edge, double yb, double& px, OutPolygon*& cf);
  void RemoveEndingEdges(double yb, double yt);
  void ProcessCrossings(double yb, double dy);
  void BuildCrossingTable(double dy);
  void ApplyCrossingAction(int vertexClass, Edge* e0, Edge* e1, double x, double y);
  void SwapBundles(Edge* e0, Edge* e1);
  void PrepareNextBeam(double yt);
  void CollectResult(tPolygon* result);

  OutPolygon* Root(OutPolygon* p);
  VertexNode* NewVertex(double x, double y, VertexNode* next);
  void AddLeft(OutPolygon* p, double x, double y);
  void AddRight(OutPolygon* p, double x, double y);
  void NewMinimum(Edge* edge, double x, double y);
  void MergeLeft(OutPolygon* p, OutPolygon* q);
  void MergeRight(OutPolygon* p, OutPolygon* q);

  tClipOperation op_;
  std::vector<std::unique_ptr<std::vector<Edge>>> edgeTables_;
  std::vector<double> beams_;
  std::vector<Bound> bounds_;
  std::vector<LocalMinimum> minima_;
  Edge* active_ = nullptr;
  int parity_[2] = {0, 0};
  std::deque<OutPolygon> polygons_;
  std::deque<VertexNode> vertices_;
  std::vector<Crossing> crossings_;
  std::deque<SortedEdge> sorted_;
  std::vector<Edge*> activeOrder_;
  std::vector<EdgeKey> runningMax_;
};

void Sweep::AddInput(const tPolygon* polygon, int kind, const std::vector<uint8_t>& use) {
  std::vector<std::vector<tVertex>> kept(polygon->count);
  size_t total = 0;
  for (int32_t c = 0; c < polygon->count; ++c) {
    if (!use[c]) continue;
    const tContour& contour = polygon->contour[c];
    const int32_t n = contour.count;
    for (int32_t i = 0; i < n; ++i) {
      // The middle of a horizontal run contributes nothing.
      const double y = contour.vertices[i].y;
      if (contour.vertices[(i + n - 1) % n].y != y || contour.vertices[(i + 1) % n].y != y) {
        kept[c].push_back(contour.vertices[i]);
        beams_.push_back(y);
      }
    }
    total += kept[c].size();
  }
  auto& edges = *edgeTables_.emplace_back(std::make_unique<std::vector<Edge>>(total));
  size_t used = 0;
  for (const auto& v : kept) {
    if (!v.empty()) AddContourBounds(v, kind, edges, used);
  }
}

// Bounds rise from local minima: forwards along the vertex order and backwards against it.
void Sweep::AddContourBounds(const std::vector<tVertex>& v, int kind, std::vector<Edge>& edges, size_t& used) {
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const double y = v[i].y;
    const double prevY = v[(i + n - 1) % n].y;
    const double nextY = v[(i + 1) % n].y;
    if (prevY >= y && nextY > y) AddBound(v, i, 1, kind, edges, used);
    if (prevY > y && nextY >= y) AddBound(v, i, -1, kind, edges, used);
  }
}

void Sweep::AddBound(const std::vector<tVertex>& v, size_t start, int step, int kind, std::vector<Edge>& edges,
                     size_t& used) {
  const size_t n = v.size();
  auto along = [&](size_t i) { return step > 0 ? (i + 1) % n : (i + n - 1) % n; };
  size_t count = 1;
  for (size_t i = along(start); v[along(i)].y > v[i].y && count < n; i = along(i)) ++count;
  if (used + count > edges.size()) return;  // cannot happen: bounds never share an edge
  Edge* first = &edges[used];
  size_t i = start;
  for (size_t k = 0; k < count; ++k, i = along(i)) {
    Edge& e = edges[used + k];
    e = Edge{};
    e.bottom = v[i];
    e.top = v[along(i)];
    e.xb = e.bottom.x;
    e.dx = (e.top.x - e.bottom.x) / (e.top.y - e.bottom.y);
    e.kind = kind;
    e.side[kClip] = op_ == CLIP_DIFFERENCE ? 1 : 0;
    e.successor = k + 1 < count ? &edges[used + k + 1] : nullptr;
  }
  used += count;
  bounds_.push_back(Bound{first->bottom.y, first, bounds_.size()});
}

// Bounds of one local minimum are kept in order of bottom x, then dx; equal ones in insertion order.
void Sweep::BuildLocalMinimumTable() {
  std::sort(bounds_.begin(), bounds_.end(), [](const Bound& a, const Bound& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.first->bottom.x != b.first->bottom.x) return a.first->bottom.x < b.first->bottom.x;
    if (a.first->dx != b.first->dx) return a.first->dx < b.first->dx;
    return a.order < b.order;
  });
  for (size_t i = 0; i < bounds_.size(); ++i) {
    if (minima_.empty() || minima_.back().y != bounds_[i].y) {
      minima_.push_back(LocalMinimum{bounds_[i].y, bounds_[i].first});
    } else {
      bounds_[i - 1].first->nextBound = bounds_[i].first;
    }
  }
}

void Sweep::InsertIntoActiveTable(Edge* edge) {
  Edge* before = nullptr;
  Edge* at = active_;
  while (at != nullptr && !(edge->xb < at->xb || (edge->xb == at->xb && edge->dx < at->dx))) {
    before = at;
    at = at->next;
  }
  edge->prev = before;
  edge->next = at;
  if (before != nullptr) before->next = edge; else active_ = edge;
  if (at != nullptr) at->prev = edge;
}

// Inserts the bounds of one local minimum where the scan of InsertIntoActiveTable puts them, without
// scanning the table once per bound: that scan stops at the first edge whose key is above the new
// edge's, which is the first place where the running maximum of the keys is above it, found by
// bisection. The bounds come in ascending key order, so a bound inserted before never stops a later
// bound's scan: each later bound goes before the same edge of the table as it was, after the bounds
// already there. The table is read only as far as the last bound's place. NaN keys have no order;
// from the first one met on, the plain scan places the bounds.
void Sweep::InsertBounds(Edge* firstBound) {
  activeOrder_.clear();
  runningMax_.clear();
  Edge* unread = active_;
  Edge* tail = nullptr;  // the table's last edge once it has all been read
  // Reads the table until its running maximum is above key; false at a NaN key.
  auto readPast = [&](const EdgeKey& key) {
    while (unread != nullptr && (runningMax_.empty() || !KeyBelow(key, runningMax_.back()))) {
      EdgeKey k{unread->xb, unread->dx};
      if (HasNaN(k)) return false;
      if (!runningMax_.empty() && KeyBelow(k, runningMax_.back())) k = runningMax_.back();
      activeOrder_.push_back(unread);
      runningMax_.push_back(k);
      if (unread->next == nullptr) tail = unread;
      unread = unread->next;
    }
    return true;
  };
  for (Edge* edge = firstBound; edge != nullptr; edge = edge->nextBound) {
    const EdgeKey key{edge->xb, edge->dx};
    if (HasNaN(key) || !readPast(key)) {
      for (; edge != nullptr; edge = edge->nextBound) InsertIntoActiveTable(edge);
      return;
    }
    const auto place = std::upper_bound(runningMax_.begin(), runningMax_.end(), key, KeyBelow);
    Edge* at = place == runningMax_.end() ? nullptr : activeOrder_[place - runningMax_.begin()];
    Edge* before = at != nullptr ? at->prev : tail;
    edge->prev = before;
    edge->next = at;
    if (before != nullptr) before->next = edge; else active_ = edge;
    if (at != nullptr) at->prev = edge; else tail = edge;
  }
}

// Coincident edges that continue above the beam's bottom join into bundles; the head carries them.
void Sweep::BundleAbove(double yb) {
  Edge* e0 = active_;
  for (Edge* e = active_; e != nullptr; e = e->next) {
    const int own = e->kind;
    const int other = 1 - own;
    e->bundle[kAbove][own] = e->top.y != yb;
    e->bundle[kAbove][other] = 0;
    e->state[kAbove] = kUnbundled;
    if (e == active_ || !e->bundle[kAbove][own]) continue;
    if (std::fabs(e->xb - e0->xb) <= DBL_EPSILON && std::fabs(e->dx - e0->dx) <= DBL_EPSILON && e0->top.y != yb) {
      e->bundle[kAbove][own] ^= e0->bundle[kAbove][own];
      e->bundle[kAbove][other] = e0->bundle[kAbove][other];
      e->state[kAbove] = kBundleHead;
      e0->bundle[kAbove][kClip] = 0;
      e0->bundle[kAbove][kSubject] = 0;
      e0->state[kAbove] = kBundleTail;
    }
    e0 = e;
  }
}

// Which of the four quadrants around a point lie inside the result.
struct Quadrants {
  bool tr, tl, br, bl;
  int Class() const { return tr + 2 * tl + 4 * br + 8 * bl; }
};

bool Combine(tClipOperation op, bool clipInside, bool subjectInside) {
  switch (op) {
    case CLIP_XOR: return clipInside != subjectInside;
    case CLIP_UNION: return clipInside || subjectInside;
    default: return clipInside && subjectInside;
  }
}

void Sweep::ClassifyBoundaries(double yb) {
  // Every line starts outside both inputs (outside the inverted clip of a difference).
  parity_[kClip] = op_ == CLIP_DIFFERENCE ? 1 : 0;
  parity_[kSubject] = 0;
  int horizontal[2] = {0, 0};
  double px = -DBL_MAX;
  OutPolygon* cf = nullptr;
  for (Edge* edge = active_; edge != nullptr; edge = edge->next) {
    int exists[2];
    for (int k = 0; k < 2; ++k) exists[k] = edge->bundle[kAbove][k] + 2 * edge->bundle[kBelow][k];
    if (exists[kClip] == 0 && exists[kSubject] == 0) continue;
    edge->side[kClip] = parity_[kClip];
    edge->side[kSubject] = parity_[kSubject];
    const int* p = parity_;
    const int* h = horizontal;
    bool contributing;
    switch (op_) {
      case CLIP_XOR:
        contributing = exists[kClip] || exists[kSubject];
        break;
      case CLIP_UNION:
        contributing = (exists[kClip] && (!p[kSubject] || h[kSubject])) ||
                       (exists[kSubject] && (!p[kClip] || h[kClip])) ||
                       (exists[kClip] && exists[kSubject] && p[kClip] == p[kSubject]);
        break;
      default:
        contributing = (exists[kClip] && (p[kSubject] || h[kSubject])) ||
                       (exists[kSubject] && (p[kClip] || h[kClip])) ||
                       (exists[kClip] && exists[kSubject] && p[kClip] == p[kSubject]);
        break;
    }
    Quadrants q{};
    if (contributing) {
      auto side = [&](int k, int flip) { return static_cast<bool>(p[k] ^ flip); };
      q.br = Combine(op_, side(kClip, 0), side(kSubject, 0));
      q.bl = Combine(op_, side(kClip, edge->bundle[kAbove][kClip]), side(kSubject, edge->bundle[kAbove][kSubject]));
      q.tr = Combine(op_, side(kClip, h[kClip] != 0), side(kSubject, h[kSubject] != 0));
      q.tl = Combine(op_, side(kClip, (h[kClip] != 0) ^ edge->bundle[kBelow][kClip]),
                     side(kSubject, (h[kSubject] != 0) ^ edge->bundle[kBelow][kSubject]));
    }
    for (int k = 0; k < 2; ++k) parity_[k] ^= edge->bundle[kAbove][k];
    for (int k = 0; k < 2; ++k) {
      if (exists[k]) horizontal[k] = kNextHorizontalState[horizontal[k]][2 * (exists[k] - 1) + parity_[k]];
    }
    if (contributing) ApplyBoundaryAction(q.Class(), edge, yb, px, cf);
  }
}

void Sweep::ApplyBoundaryAction(int vertexClass, Edge* edge, double yb, double& px, OutPolygon*& cf) {
  const double x = edge->xb;
  OutPolygon*& above = edge->out[kAbove];
  OutPolygon*& below = edge->out[kBelow];
  // Adds x to cf unless the line already ends there.
  auto addToCarried = [&](bool left) {
    if (x == px) return;
    if (left) AddLeft(cf, x, yb); else AddRight(cf, x, yb);
    px = x;
  };
  switch (vertexClass) {
    case 1:
      addToCarried(true);
      MergeRight(cf, below);
      cf = nullptr;
      break;
    case 2:
      AddLeft(below, x, yb);
      px = x;
      cf = below;
      break;
    case 4:
      addToCarried(false);
      above = cf;
      cf = nullptr;
      break;
    case 5:
      if (edge->bottom.y == yb) AddRight(below, x, yb);
      above = below;
      px = x;
      break;
    case 6:
      addToCarried(false);
      MergeLeft(cf, below);
      below = nullptr;
      NewMinimum(edge, x, yb);
      cf = above;
      break;
    case 7:
    case 8:
      NewMinimum(edge, x, yb);
      px = x;
      cf = above;
      break;
    case 9:
      addToCarried(true);
      MergeRight(cf, below);
      below = nullptr;
      NewMinimum(edge, x, yb);
      cf = above;
      break;
    case 10:
      if (edge->bottom.y == yb) AddLeft(below, x, yb);
      above = below;
      px = x;
      break;
    case 11:
      addToCarried(true);
      above = cf;
      cf = nullptr;
      break;
    case 13:
      AddRight(below, x, yb);
      px = x;
      cf = below;
      below = nullptr;
      break;
    case 14:
      addToCarried(false);
      MergeLeft(cf, below);
      cf = nullptr;
      below = nullptr;
      break;
    default:  // 0, 3, 12, 15: no vertex here
      break;
  }
}

void Sweep::RemoveEndingEdges(double yb, double yt) {
  for (Edge* edge = active_; edge != nullptr; edge = edge->next) {
    if (edge->top.y == yb) {
      Edge* prev = edge->prev;
      Edge* next = edge->next;
      if (prev != nullptr) prev->next = next; else active_ = next;
      if (next != nullptr) next->prev = prev;
      // A bundle whose head ends hands its output to the tail edge before it.
      if (edge->state[kBelow] == kBundleHead && prev != nullptr && prev->state[kBelow] == kBundleTail) {
        prev->out[kBelow] = edge->out[kBelow];
        prev->state[kBelow] = kUnbundled;
        if (prev->prev != nullptr && prev->prev->state[kBelow] == kBundleTail) prev->state[kBelow] = kBundleHead;
      }
    } else {
      edge->xt = edge->top.y == yt ? edge->top.x : edge->bottom.x + edge->dx * (yt - edge->bottom.y);
    }
  }
}

// Walks the sorted edges from the most recent one back while the new edge crosses them.
void Sweep::BuildCrossingTable(double dy) {
  crossings_.clear();
  sorted_.clear();
  SortedEdge* latest = nullptr;
  for (Edge* edge = active_; edge != nullptr; edge = edge->next) {
    if (!(edge->state[kAbove] == kBundleHead || edge->bundle[kAbove][kClip] || edge->bundle[kAbove][kSubject]))
      continue;
    SortedEdge** link = &latest;
    while (*link != nullptr) {
      SortedEdge* node = *link;
      const double d = (node->xt - node->xb) - (edge->xt - edge->xb);
      if (edge->xt >= node->xt || edge->dx == node->dx || std::fabs(d) <= DBL_EPSILON) break;
      const double r = (edge->xb - node->xb) / d;
      crossings_.push_back(Crossing{node->edge, edge, node->xb + r * (node->xt - node->xb), r * dy, crossings_.size()});
      link = &node->before;
    }
    sorted_.push_back(SortedEdge{edge, edge->xb, edge->xt, edge->dx, *link});
    *link = &sorted_.back();
  }
  // Ascending y; equal values in order of discovery. NaN cannot come from finite input but must not
  // break the ordering either.
  auto key = [](double y) { return std::isnan(y) ? HUGE_VAL : y; };
  std::sort(crossings_.begin(), crossings_.end(), [&](const Crossing& a, const Crossing& b) {
    const double ka = key(a.y);
    const double kb = key(b.y);
    return ka != kb ? ka < kb : a.order < b.order;
  });
}

// True when e1's bundle (e1 and the bundle tails before it) directly follows e0, so that the two can
// change places.
bool AreNeighbours(const Edge* e0, const Edge* e1) {
  for (const Edge* walk = e0->next; walk != nullptr; walk = walk->next) {
    if (walk == e1) return true;
    if (walk->state[kAbove] != kBundleTail) return false;
  }
  return false;
}

// Crossings at one point (three edges or more through it) are found in an order in which their
// edges are not always neighbours when their turn comes; an edge can only change places with its
// neighbour, so a crossing whose edges are neighbours by then is brought forward.
void OrderCrossingsAsNeighbours(std::vector<Crossing>& crossings, size_t i) {
  if (AreNeighbours(crossings[i].e0, crossings[i].e1)) return;
  for (size_t j = i + 1; j < crossings.size(); ++j) {
    if (AreNeighbours(crossings[j].e0, crossings[j].e1)) {
      std::swap(crossings[i], crossings[j]);
      return;
    }
  }
}

void Sweep::ProcessCrossings(double yb, double dy) {
  BuildCrossingTable(dy);
  for (size_t i = 0; i < crossings_.size(); ++i) {
    OrderCrossingsAsNeighbours(crossings_, i);
    const Crossing& c = crossings_[i];
    Edge* e0 = c.e0;
    Edge* e1 = c.e1;
    const bool e0Above = e0->bundle[kAbove][kClip] || e0->bundle[kAbove][kSubject];
    const bool e1Above = e1->bundle[kAbove][kClip] || e1->bundle[kAbove][kSubject];
    if (e0Above && e1Above) {
      bool in[2];
      for (int k = 0; k < 2; ++k) {
        in[k] = (e0->bundle[kAbove][k] && !e0->side[k]) || (e1->bundle[kAbove][k] && e1->side[k]) ||
                (!e0->bundle[kAbove][k] && !e1->bundle[kAbove][k] && e0->side[k] && e1->side[k]);
      }
      auto inside = [&](int k, int flip) { return static_cast<bool>(in[k] ^ flip); };
      Quadrants q;
      q.tr = Combine(op_, inside(kClip, 0), inside(kSubject, 0));
      q.tl = Combine(op_, inside(kClip, e1->bundle[kAbove][kClip]), inside(kSubject, e1->bundle[kAbove][kSubject]));
      q.br = Combine(op_, inside(kClip, e0->bundle[kAbove][kClip]), inside(kSubject, e0->bundle[kAbove][kSubject]));
      q.bl = Combine(op_, inside(kClip, e1->bundle[kAbove][kClip] ^ e0->bundle[kAbove][kClip]),
                     inside(kSubject, e1->bundle[kAbove][kSubject] ^ e0->bundle[kAbove][kSubject]));
      ApplyCrossingAction(q.Class(), e0, e1, c.x, yb + c.y);
    }
    for (int k = 0; k < 2; ++k) {
      const int e0Flag = e0->bundle[kAbove][k];
      const int e1Flag = e1->bundle[kAbove][k];
      if (e0Flag) e1->side[k] = !e1->side[k];
      if (e1Flag) e0->side[k] = !e0->side[k];
    }
    SwapBundles(e0, e1);
  }
}

void Sweep::ApplyCrossingAction(int vertexClass, Edge* e0, Edge* e1, double x, double y) {
  OutPolygon* p = e0->out[kAbove];
  OutPolygon* q = e1->out[kAbove];
  switch (vertexClass) {
    case 1:
      if (p && q) {
        AddLeft(p, x, y);
        MergeRight(p, q);
        e0->out[kAbove] = nullptr;
        e1->out[kAbove] = nullptr;
      }
      break;
    case 2:
      if (q) {
        AddLeft(q, x, y);
        e0->out[kAbove] = q;
        e1->out[kAbove] = nullptr;
      }
      break;
    case 4:
      if (p) {
        AddRight(p, x, y);
        e1->out[kAbove] = p;
        e0->out[kAbove] = nullptr;
      }
      break;
    case 6:
      if (p && q) {
        AddRight(p, x, y);
        MergeLeft(p, q);
        NewMinimum(e0, x, y);
        e1->out[kAbove] = e0->out[kAbove];
      }
      break;
    case 7:
    case 8:
      NewMinimum(e0, x, y);
      e1->out[kAbove] = e0->out[kAbove];
      break;
    case 9:
      if (p && q) {
        AddLeft(p, x, y);
        MergeRight(p, q);
        NewMinimum(e0, x, y);
        e1->out[kAbove] = e0->out[kAbove];
      }
      break;
    case 11:
      if (p) {
        AddLeft(p, x, y);
        e1->out[kAbove] = p;
        e0->out[kAbove] = nullptr;
      }
      break;
    case 13:
      if (q) {
        AddRight(q, x, y);
        e0->out[kAbove] = q;
        e1->out[kAbove] = nullptr;
      }
      break;
    case 14:
      if (p && q) {
        AddRight(p, x, y);
        MergeLeft(p, q);
        e0->out[kAbove] = nullptr;
        e1->out[kAbove] = nullptr;
      }
      break;
    default:
      break;
  }
}

// e0's bundle (e0 and the bundle tails right before it) and e1's bundle (every edge after e0 up to
// e1) change places.
void Sweep::SwapBundles(Edge* e0, Edge* e1) {
  Edge* e1Bundle = e0->next;
  Edge* walk = e1Bundle;
  while (walk != nullptr && walk != e1) walk = walk->next;
  if (walk == nullptr) return;  // not in the expected order: leave the table as it is
  Edge* e0Bundle = e0;
  if (e0->state[kAbove] == kBundleHead) {
    while (e0Bundle->prev != nullptr && e0Bundle->prev->state[kAbove] == kBundleTail) e0Bundle = e0Bundle->prev;
  }
  Edge* after = e1->next;
  e0->next = after;
  if (after != nullptr) after->prev = e0;
  Edge* before = e0Bundle->prev;
  e1Bundle->prev = before;
  if (before != nullptr) before->next = e1Bundle; else active_ = e1Bundle;
  e1->next = e0Bundle;
  e0Bundle->prev = e1;
}

void Sweep::PrepareNextBeam(double yt) {
  for (Edge* edge = active_; edge != nullptr; edge = edge->next) {
    Edge* successor = edge->successor;
    Edge* target = edge;
    if (edge->top.y == yt && successor != nullptr) {
      Edge* prev = edge->prev;
      Edge* next = edge->next;
      if (prev != nullptr) prev->next = successor; else active_ = successor;
      if (next != nullptr) next->prev = successor;
      successor->prev = prev;
      successor->next = next;
      target = successor;
    } else {
      edge->xb = edge->xt;
    }
    target->out[kBelow] = edge->out[kAbove];
    target->state[kBelow] = edge->state[kAbove];
    target->bundle[kBelow][kClip] = edge->bundle[kAbove][kClip];
    target->bundle[kBelow][kSubject] = edge->bundle[kAbove][kSubject];
    edge->out[kAbove] = nullptr;
    if (target != edge) edge = target;  // continue after the replacement
  }
}

OutPolygon* Sweep::Root(OutPolygon* p) {
  OutPolygon* root = p;
  while (root->proxy != root) root = root->proxy;
  while (p->proxy != root) {
    OutPolygon* next = p->proxy;
    p->proxy = root;
    p = next;
  }
  return root;
}

VertexNode* Sweep::NewVertex(double x, double y, VertexNode* next) {
  vertices_.push_back(VertexNode{x, y, next});
  return &vertices_.back();
}

void Sweep::AddLeft(OutPolygon* p, double x, double y) {
  if (p == nullptr) return;
  p = Root(p);
  p->first = NewVertex(x, y, p->first);
}

void Sweep::AddRight(OutPolygon* p, double x, double y) {
  if (p == nullptr) return;
  p = Root(p);
  VertexNode* node = NewVertex(x, y, nullptr);
  p->last->next = node;
  p->last = node;
}

void Sweep::NewMinimum(Edge* edge, double x, double y) {
  polygons_.push_back(OutPolygon{});
  OutPolygon* p = &polygons_.back();
  p->proxy = p;
  p->first = p->last = NewVertex(x, y, nullptr);
  edge->out[kAbove] = p;
}

// P's chain goes in front of Q's; Q's contour is then a hole.
void Sweep::MergeLeft(OutPolygon* p, OutPolygon* q) {
  if (p == nullptr || q == nullptr) return;
  OutPolygon* pr = Root(p);
  OutPolygon* qr = Root(q);
  qr->hole = true;
  if (pr == qr) return;
  pr->last->next = qr->first;
  qr->first = pr->first;
  pr->proxy = qr;
}

// P's chain goes behind Q's; Q's contour is then an outer contour.
void Sweep::MergeRight(OutPolygon* p, OutPolygon* q) {
  if (p == nullptr || q == nullptr) return;
  OutPolygon* pr = Root(p);
  OutPolygon* qr = Root(q);
  qr->hole = false;
  if (pr == qr) return;
  qr->last->next = pr->first;
  qr->last = pr->last;
  pr->proxy = qr;
}

void Sweep::Run(tPolygon* result) {
  std::sort(beams_.begin(), beams_.end());
  beams_.erase(std::unique(beams_.begin(), beams_.end()), beams_.end());
  BuildLocalMinimumTable();
  size_t nextMinimum = 0;
  double yt = 0.0;
  double dy = 0.0;
  for (size_t i = 0; i < beams_.size(); ++i) {
    const double yb = beams_[i];
    if (i + 1 < beams_.size()) {
      yt = beams_[i + 1];
      dy = yt - yb;
    }
    if (nextMinimum < minima_.size() && minima_[nextMinimum].y == yb) {
      InsertBounds(minima_[nextMinimum].firstBound);
      ++nextMinimum;
    }
    BundleAbove(yb);
    ClassifyBoundaries(yb);
    RemoveEndingEdges(yb, yt);
    if (i + 1 >= beams_.size()) break;
    ProcessCrossings(yb, dy);
    PrepareNextBeam(yt);
  }
  CollectResult(result);
}

// Contours in the reverse order of their creation, each chain read backwards; slivers of two
// vertices or fewer are dropped.
void Sweep::CollectResult(tPolygon* result) {
  std::vector<std::pair<OutPolygon*, int32_t>> finished;
  for (auto it = polygons_.rbegin(); it != polygons_.rend(); ++it) {
    OutPolygon* p = &*it;
    if (p->proxy != p) continue;
    int32_t n = 0;
    for (VertexNode* v = p->first; v != nullptr; v = v->next) ++n;
    if (n > 2) finished.emplace_back(p, n);
  }
  if (finished.empty()) return;
  std::unique_ptr<tPolygon, void (*)(tPolygon*)> out(new tPolygon{0, nullptr, nullptr}, [](tPolygon* p) {
    polyfree(p);
    delete p;
  });
  out->hole = AllocateArray<int32_t>(finished.size());
  out->contour = AllocateArray<tContour>(finished.size());
  for (size_t j = 0; j < finished.size(); ++j) {
    auto [p, n] = finished[j];
    for (VertexNode* v = p->first; v != nullptr; v = v->next) {
      if (!std::isfinite(v->x) || !std::isfinite(v->y)) throw std::range_error("non-finite output vertex");
    }
    out->contour[j].vertices = AllocateArray<tVertex>(n);
    out->contour[j].count = n;
    out->hole[j] = p->hole ? 1 : 0;
    out->count = static_cast<int32_t>(j + 1);
    int32_t k = n;
    for (VertexNode* v = p->first; v != nullptr; v = v->next) out->contour[j].vertices[--k] = tVertex{v->x, v->y};
  }
  *result = *out;
  *out = tPolygon{0, nullptr, nullptr};
}

bool IsTrivial(tClipOperation op, const tPolygon* subject, const tPolygon* clip) {
  if (IsEmpty(subject) && IsEmpty(clip)) return true;
  if (IsEmpty(subject) && (op == CLIP_INTERSECTION || op == CLIP_DIFFERENCE)) return true;
  return IsEmpty(clip) && op == CLIP_INTERSECTION;
}

}  // namespace

bool polyclip(tClipOperation op, tPolygon* subject, tPolygon* clip, tPolygon* result) {
  if (result == nullptr) return false;
  if (subject == nullptr || clip == nullptr || op < CLIP_DIFFERENCE || op > CLIP_UNION || !IsWellFormed(subject) ||
      !IsWellFormed(clip)) {
    polyfree(result);
    return false;
  }
  tPolygon found{0, nullptr, nullptr};
  try {
    if (!IsTrivial(op, subject, clip)) {
      std::vector<uint8_t> useSubject;
      std::vector<uint8_t> useClip;
      SelectContours(op, subject, clip, useSubject, useClip);
      Sweep sweep(op);
      sweep.AddInput(subject, kSubject, useSubject);
      sweep.AddInput(clip, kClip, useClip);
      if (sweep.HasLocalMinima()) sweep.Run(&found);
    }
  } catch (const std::exception&) {
    polyfree(&found);
    polyfree(result);
    return false;
  }
  polyfree(result);  // may be an input: its edges are built by now
  *result = found;
  return true;
}

void polyfree(tPolygon* polygon) {
  if (polygon == nullptr) return;
  for (int32_t c = 0; c < polygon->count; ++c) {
    if (polygon->contour != nullptr) std::free(polygon->contour[c].vertices);
  }
  std::free(polygon->hole);
  std::free(polygon->contour);
  polygon->count = 0;
  polygon->hole = nullptr;
  polygon->contour = nullptr;
}
