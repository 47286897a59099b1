#include "ThreadMessages.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UiLoop.h"

namespace {

using win::MessageChannel;

struct Journal {
  std::mutex lock;
  std::vector<std::string> events;
  void Add(const std::string& e) {
    std::lock_guard guard(lock);
    events.push_back(e);
  }
};

TEST(ThreadMessagesTest, SentMessageWaitsForTheUiThreadAndReturnsItsAnswer) {
  auto channel = MessageChannel::Create();
  Journal journal;
  intptr_t answer = 0;
  RunOnWorkerWithUiLoop([&] {
    answer = channel->SendMessage([&] {
      journal.Add(win::IsUiThread() ? "handled on ui thread" : "handled on worker");
      // The user-interface thread keeps serving events meanwhile (a dialog would run its loop).
      for (int i = 0; i < 20; ++i) wxYield();
      journal.Add("ui answered");
      return intptr_t{42};
    });
    journal.Add("worker resumed");
  });
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"handled on ui thread", "ui answered", "worker resumed"}));
}

TEST(ThreadMessagesTest, PostedMessageReturnsAtOnceAndRunsLaterOnTheUiThread) {
  auto channel = MessageChannel::Create();
  Journal journal;
  std::latch posted(1);
  std::thread worker([&] {
    channel->PostMessage([&] { journal.Add(win::IsUiThread() ? "ran on ui thread" : "ran on worker"); });
    journal.Add("post returned");
    posted.count_down();
  });
  posted.wait();  // the user-interface thread has not looked at its queue yet
  worker.join();
  PumpUntil([&] {
    std::lock_guard guard(journal.lock);
    return journal.events.size() == 2;
  });
  EXPECT_EQ(journal.events, (std::vector<std::string>{"post returned", "ran on ui thread"}));
}

TEST(ThreadMessagesTest, SentFromTheUiThreadRunsDirectly) {
  auto channel = MessageChannel::Create();
  bool ran = false;
  EXPECT_EQ(channel->SendMessage([&] { ran = true; return intptr_t{7}; }), 7);
  EXPECT_TRUE(ran);
}

// A window's stand-in that can tell whether a message is queued for it.
struct Target : wxEvtHandler {
  bool Queued() const { return m_pendingEvents && !m_pendingEvents->IsEmpty(); }
};

TEST(ThreadMessagesTest, ClosingAnswersAWaitingRequestWithItsFallback) {
  auto target = new Target();
  auto channel = MessageChannel::Create(target);
  std::atomic<bool> handlerRan{false};
  intptr_t answer = 0;
  std::thread worker([&] { answer = channel->SendMessage([&] { handlerRan = true; return intptr_t{1}; }, -5); });
  while (!target->Queued()) std::this_thread::yield();  // the worker waits now; nothing handles it
  channel->Close();
  worker.join();
  EXPECT_EQ(answer, -5);
  // Later requests are answered at once, posted ones dropped, and the queued one never runs.
  EXPECT_EQ(channel->SendMessage([] { return intptr_t{1}; }, -6), -6);
  channel->PostMessage([&] { handlerRan = true; });
  target->ProcessPendingEvents();
  EXPECT_FALSE(handlerRan);
  delete target;
}

TEST(ThreadMessagesTest, DestroyedTargetAnswersAWaitingRequest) {
  auto target = new Target();
  auto channel = MessageChannel::Create(target);
  intptr_t answer = 0;
  std::thread worker([&] { answer = channel->SendMessage([] { return intptr_t{1}; }, -7); });
  while (!target->Queued()) std::this_thread::yield();
  delete target;  // its queued events go with it
  worker.join();
  EXPECT_EQ(answer, -7);
}

}  // namespace
