#pragma once
// A document of synthetic pages for the driver tests: each page is a function that fills the
// root domain, or fails (with or without a known size).
#include <functional>
#include <memory>
#include <vector>

#include "ExportDriver.h"
#include "LayoutKit.h"

struct FakePage {
  int width = 12240;
  int height = 15840;
  bool readable = true;
  std::function<void(PDFObjectDomain&)> fill;  // may be empty: a page without objects
};

class FakePages : public ExportPageSource {
 public:
  FakePages(DocumentContext* context, std::vector<FakePage> pages) : context_(context), pages_(std::move(pages)) {}

  int GetPageCount() override { return static_cast<int>(pages_.size()); }
  bool ReadPage(int index, int32_t* width, int32_t* height, const PageMargins* defaults,
                PageMargins* margins) override {
    reads.push_back(index);
    const FakePage& p = pages_.at(index);
    root_ = std::make_unique<PDFObjectDomain>();
    root_->SetDocument(context_);
    root_->SetPageFrame({0, 0, p.width, p.height}, p.width, p.height, 1.0);
    root_->SetOptions(true, true);
    *width = p.width;
    *height = p.height;
    if (!p.readable) return false;
    if (p.fill) p.fill(*root_);
    if (margins != nullptr && defaults != nullptr) *margins = *defaults;
    return true;
  }
  PDFObjectDomain* RootDomain() override { return root_.get(); }

  std::vector<int> reads;

 private:
  DocumentContext* context_;
  std::vector<FakePage> pages_;
  std::unique_ptr<PDFObjectDomain> root_;
};

// A context whose progress answers stop once a number of reports have been made.
class StoppingContext : public DocumentContext {
 public:
  int stopAtReport = -1;  // the report (counted from 0) that answers false; -1 never
  int reports = 0;
  bool ReportProgress(int, int, bool) override { return reports++ != stopAtReport; }
};
