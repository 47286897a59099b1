// Every test of this program sees the same installed fonts: the fixture folder, never the machine's.
#include <gtest/gtest.h>

#include "CFontEnumerator.h"
#include "FontTestSupport.h"

namespace {

class InstalledFixtureFonts : public testing::Environment {
 public:
  void SetUp() override { CFontEnumerator::Instance().ScanFolders({FontFixturePath("installed")}); }
};

testing::Environment* const kInstalled = testing::AddGlobalTestEnvironment(new InstalledFixtureFonts);

}  // namespace
