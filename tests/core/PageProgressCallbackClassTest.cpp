#include "PageProgressCallbackClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CancelFlag.h"
#include "ConvertTask.h"
#include "Messages.h"

namespace {

struct RecordingReceiver : Receiver {
  int OnNotify(int code, Sender* sender) override {
    notified.push_back(sender);
    return code + 1;
  }
  void OnProgress(int done, int total, bool flag) override {
    progress.push_back(std::to_string(done) + "/" + std::to_string(total) + (flag ? " ocr" : ""));
  }
  void OnStatusText(const char16_t* text) override { status.push_back(utf16to8(text)); }
  std::vector<Sender*> notified;
  std::vector<std::string> progress, status;
};

TEST(PageProgressCallbackClassTest, ReportsProgressAndStatusUntilCancelled) {
  RecordingReceiver receiver;
  PageProgressCallbackClass callback(&receiver, u"/data/Reports/annual report.pdf");
  ClearCancelFlag();
  EXPECT_TRUE(ReportPageProgress(&callback, 3, 12, false));
  EXPECT_TRUE(ReportPageProgress(&callback, 3, 12, true));
  RaiseCancelFlag();
  EXPECT_FALSE(ReportPageProgress(&callback, 4, 12, false));
  ClearCancelFlag();
  EXPECT_EQ(receiver.progress, (std::vector<std::string>{"3/12", "3/12 ocr", "4/12"}));
  EXPECT_EQ(receiver.status, (std::vector<std::string>{"Converting page 3/12 of file annual report.pdf...",
                                                       "Performing OCR. Recognized 25% of annual report.pdf...",
                                                       "Converting page 4/12 of file annual report.pdf..."}));
}

TEST(PageProgressCallbackClassTest, SendersNotifyTheirReceiverWithThemselves) {
  RecordingReceiver receiver;
  PageProgressCallbackClass callback(&receiver, u"a.pdf");
  EXPECT_EQ(callback.Notify(4), 5);
  ASSERT_EQ(receiver.notified.size(), 1u);
  EXPECT_EQ(receiver.notified[0], &callback);
  PageProgressCallbackClass alone(nullptr, u"a.pdf");
  EXPECT_EQ(alone.Notify(4), 0);

  struct Conversion : ConvertTask {
    using ConvertTask::ConvertTask;
    bool IsProgressIndeterminate() override { return true; }
  };
  Sender* task = new Conversion(u"in.pdf", nullptr, &receiver);  // deleted through its base
  auto* conversion = dynamic_cast<ConvertTask*>(task);
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(std::u16string(conversion->GetInputPath()), u"in.pdf");
  EXPECT_EQ(std::u16string(conversion->GetOutputPath()), u"");
  EXPECT_FALSE(conversion->Succeeded());
  delete task;
}

}  // namespace
