#include "../CorpusReplay.h"
#include "pdflib/FontFuzzEntry.h"

TEST(FontFuzzCorpus, MapsParseSafely) {
  EXPECT_GT(ReplayCorpus("cmap", FuzzCMap, 53), 0);
  EXPECT_GT(ReplayCorpus("tounicode", FuzzToUnicode, 53), 0);
}
