#pragma once
// What a content tree keeps of the stream its elements were read from, operator by operator.
#include "pde/internal/PDEInternal.h"

#include <map>
#include <set>

struct FilterPlan {
  std::shared_ptr<const ContentSource> source;  // null for a tree without elements
  std::set<int64_t> keptDrawing;      // paths, images, shadings
  std::set<int64_t> keptShows;        // text show operators
  std::set<int64_t> droppedDicts;     // BDC operators whose container lost its property list
  std::map<int64_t, PDEFormRec*> forms;  // kept forms (possibly pruned copies)
};

// The plan of a tree; raises kPDErrUnsupported when its elements come from several streams.
FilterPlan PlanOf(PDEContentRec& content);
