// Flowing domain and special runs. Not built yet: each stage leaves the domain as it is.
#include "PDFObjectDomain.h"

void PDFObjectDomain::ChooseFlowingDomain() {}

int PDFObjectDomain::MergeIntoFlowingDomain() { return 0; }

bool PDFObjectDomain::RemoveEmptyLineRuns() { return false; }

int PDFObjectDomain::MoveGraphicsTo(PDFObjectDomain* target) { return 0; }

bool PDFObjectDomain::ClassifyImagePage(bool* grey, bool* empty) {
  *grey = false;
  *empty = false;
  return false;
}

bool PDFObjectDomain::ConvertUnderscoreRunsToLines() { return false; }

int PDFObjectDomain::SplitOversizedRunChains() { return 0; }

void PDFObjectDomain::ScanProtectedRunChains() {}

void PDFObjectDomain::RedecodeProtectedRuns() {}

void PDFObjectDomain::RaiseImages() {}
