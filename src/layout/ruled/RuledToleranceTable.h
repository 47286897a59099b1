#pragma once
// The distances the detector works with, in twips at scale 1.0. Each detector holds its own table,
// so detections on several threads never share one.
struct RuledToleranceTable {
  double scale = 1.0;
  int mergeTolerance = 86;
  int crossingReach = 80;
  int crossingBand = 13;
  int minCrossingRowLength = 26;
  int minCrossingColumnLength = 26;
  int overlapGap = 40;

  // The crossing distances shrink as the scale grows; the merge distances stay as they are.
  void SetScale(double newScale) {
    scale = newScale;
    crossingReach = static_cast<int>(80 / newScale + 0.5);
    crossingBand = static_cast<int>(13 / newScale + 0.5);
    minCrossingRowLength = static_cast<int>(26 / newScale + 0.5);
    minCrossingColumnLength = static_cast<int>(26 / newScale + 0.5);
  }
};
