#include "../CorpusReplay.h"
#include "pdflib/FunctionFuzzEntry.h"

TEST(FunctionFuzzCorpus, ProgramsRunSafely) { EXPECT_GT(ReplayCorpus("type4", FuzzType4, 7), 0); }
