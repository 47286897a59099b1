// Times the polygon clipper beside GEOS on the same random polygon pairs, in one run, and prints
// the ratio (ours / GEOS). GEOS is given each polygon already made valid (its even-odd region, built
// before the clock starts); our clipper takes the raw contours and reads them by the even-odd rule
// itself.
//   ClipperBench [pairs] [max contours] [max vertices]     (default 10000 pairs of 3 x 12)
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "GeosEvenOdd.h"
#include "ImageMagickTiming.h"

using namespace geos_oracle;

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int maxContours = argc > 2 ? std::atoi(argv[2]) : 3;
  const int maxVertices = argc > 3 ? std::atoi(argv[3]) : 12;
  Context geos;
  std::mt19937 rng(12345);
  std::vector<Polygon> subjects;
  std::vector<Polygon> clips;
  std::vector<GEOSGeometry*> geosSubjects;
  std::vector<GEOSGeometry*> geosClips;
  for (int i = 0; i < pairs; ++i) {
    subjects.push_back(RandomPolygon(rng, maxContours, maxVertices, 100.0));
    clips.push_back(RandomPolygon(rng, maxContours, maxVertices, 100.0));
    geosSubjects.push_back(EvenOddRegion(geos.get(), subjects.back()));
    geosClips.push_back(EvenOddRegion(geos.get(), clips.back()));
  }
  std::printf("%d pairs of up to %d contours of up to %d vertices\n", pairs, maxContours, maxVertices);
  const char* names[] = {"difference", "intersection", "exclusive-or", "union"};
  double oursTotal = 0;
  double geosTotal = 0;
  for (tClipOperation op : {CLIP_DIFFERENCE, CLIP_INTERSECTION, CLIP_XOR, CLIP_UNION}) {
    int64_t contours = 0;
    const double ours = bench::Best(3, [&] {
      for (int i = 0; i < pairs; ++i) {
        Borrowed s(subjects[i]);
        Borrowed c(clips[i]);
        tPolygon result{0, nullptr, nullptr};
        polyclip(op, &s.polygon, &c.polygon, &result);
        contours += result.count;
        polyfree(&result);
      }
    });
    const double theirs = bench::Best(3, [&] {
      for (int i = 0; i < pairs; ++i) {
        GEOSGeometry* g = Apply(geos.get(), op, geosSubjects[i], geosClips[i]);
        if (g != nullptr) GEOSGeom_destroy_r(geos.get(), g);
      }
    });
    oursTotal += ours;
    geosTotal += theirs;
    std::printf("%-13s ours %8.3f s   GEOS %8.3f s   ratio %.3f\n", names[op], ours, theirs, ours / theirs);
  }
  std::printf("%-13s ours %8.3f s   GEOS %8.3f s   ratio %.3f\n", "all", oursTotal, geosTotal, oursTotal / geosTotal);
  for (GEOSGeometry* g : geosSubjects) GEOSGeom_destroy_r(geos.get(), g);
  for (GEOSGeometry* g : geosClips) GEOSGeom_destroy_r(geos.get(), g);
  return 0;
}
