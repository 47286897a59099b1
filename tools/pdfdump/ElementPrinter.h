#pragma once
// Prints a content tree one element per line, in page coordinates (PDF user space of the page),
// so that other programs' traces of the same page can be compared with it line by line.
#include "PDEContent.h"

#include <cstdio>

struct DumpMatrix {
  double a = 1, b = 0, c = 0, d = 1, h = 0, v = 0;
  static DumpMatrix From(const ASFixedMatrix& m);
  // This first, then next.
  DumpMatrix Then(const DumpMatrix& next) const;
  void Apply(double x, double y, double& ox, double& oy) const;
};

class ElementPrinter {
 public:
  explicit ElementPrinter(FILE* out) : out_(out) {}
  void PrintContent(PDEContent content, const DumpMatrix& matrix, int depth);

 private:
  void PrintElement(PDEElement element, const DumpMatrix& matrix, int depth);
  void PrintText(PDEText text, const DumpMatrix& element, int depth);
  void PrintPath(PDEPath path, const DumpMatrix& element, int depth);
  void PrintImage(PDEImage image, const DumpMatrix& element, int depth);
  void Indent(int depth);
  int ClipCount(PDEElement element);

  FILE* out_;
};
