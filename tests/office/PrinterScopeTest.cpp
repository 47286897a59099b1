// The printer switched for one print job: left alone when it is already the virtual printer,
// checked by reading it back, and restored however printing ends.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ActivePrinterScope.h"

namespace {

const std::u16string kVirtual = u"DarevaDava_PDF_Printer_demo";

struct FakePrinter : ActivePrinter {
  std::u16string current;
  std::u16string refuseTo;  // a name the printer will not take (it stays on the old one)
  std::vector<std::u16string> sets;
  std::u16string GetActivePrinter() override { return current; }
  void SetActivePrinter(const std::u16string& name) override {
    sets.push_back(name);
    if (name != refuseTo) current = name;
  }
};

}  // namespace

TEST(PrinterScope, SetsReadsBackAndRestores) {
  struct Case {
    const char* what;
    std::u16string before;
    bool refuse;
    bool printThrows;
    bool expectError;
    std::vector<std::u16string> expectSets;
  };
  const Case cases[] = {
      {"already the virtual printer, with a port suffix", kVirtual + u" on Ne01:", false, false, false, {}},
      {"another printer", u"Office Laser", false, false, false, {kVirtual, u"Office Laser"}},
      {"printing fails", u"Office Laser", false, true, false, {kVirtual, u"Office Laser"}},
      {"the virtual printer is refused", u"Office Laser", true, false, true, {kVirtual, u"Office Laser"}},
      {"case differs: not the same printer", u"darevadava_pdf_printer_demo", false, false, false,
       {kVirtual, u"darevadava_pdf_printer_demo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinter printer;
    printer.current = c.before;
    if (c.refuse) printer.refuseTo = kVirtual;
    std::string error;
    try {
      WordActivePrinterScope scope(printer, kVirtual);
      EXPECT_NE(printer.current.find(kVirtual), std::u16string::npos);
      if (c.printThrows) throw std::runtime_error("paper jam");
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    if (c.expectError) {
      EXPECT_NE(error.find("virtual PDF printer"), std::string::npos) << error;
      EXPECT_EQ(error.find("???"), std::string::npos);
    }
    EXPECT_EQ(printer.sets, c.expectSets);
    EXPECT_EQ(printer.current, c.before);
  }
}
