#include "../CorpusReplay.h"
#include "pdflib/ImageDecodeFuzzEntry.h"

TEST(ImageDecodeFuzzCorpus, DataDecodesSafely) { EXPECT_GT(ReplayCorpus("imagedecode", FuzzImageDecode, 61), 0); }
