#include "ThreadMessages.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>

#include <algorithm>
#include <condition_variable>

namespace win {

bool IsUiThread() { return wxThread::IsMain(); }

struct MessageChannel::Request {
  explicit Request(intptr_t fallbackAnswer) : fallback(fallbackAnswer) {}

  void Answer(intptr_t value) {
    std::lock_guard guard(lock);
    if (done) return;
    done = true;
    answer = value;
    ready.notify_all();
  }
  intptr_t Wait() {
    std::unique_lock guard(lock);
    ready.wait(guard, [this] { return done; });
    return answer;
  }
  // False when the request was answered already (the channel closed before it was handled).
  bool Start() {
    std::lock_guard guard(lock);
    started = !done;
    return started;
  }
  bool Started() {
    std::lock_guard guard(lock);
    return started;
  }

  const intptr_t fallback;
  std::mutex lock;
  std::condition_variable ready;
  bool started = false;  // the handler runs: only it answers from then on
  bool done = false;
  intptr_t answer = 0;
};

namespace {
// Answers a request that was never handled when the last copy of its event goes away (the window
// was destroyed with the event still queued, or the toolkit shut down).
struct AnswerWhenDropped {
  std::function<void()> answer;
  ~AnswerWhenDropped() {
    if (answer) answer();
  }
};
}  // namespace

std::shared_ptr<MessageChannel> MessageChannel::Create(wxEvtHandler* target) {
  return std::shared_ptr<MessageChannel>(new MessageChannel(target ? target : wxTheApp));
}

MessageChannel::MessageChannel(wxEvtHandler* target) : target_(target) {}

MessageChannel::~MessageChannel() { Close(); }

bool MessageChannel::IsClosed() const {
  std::lock_guard guard(lock_);
  return target_ == nullptr;
}

void MessageChannel::PostMessage(std::function<void()> handler) {
  std::lock_guard guard(lock_);
  if (!target_) return;
  std::weak_ptr<MessageChannel> self = weak_from_this();
  target_->CallAfter([self, handler = std::move(handler)] {
    auto channel = self.lock();
    if (channel && !channel->IsClosed()) handler();
  });
}

intptr_t MessageChannel::SendMessage(std::function<intptr_t()> handler, intptr_t fallback) {
  if (IsUiThread()) return IsClosed() ? fallback : handler();
  auto request = std::make_shared<Request>(fallback);
  {
    std::lock_guard guard(lock_);
    if (!target_) return fallback;
    waiting_.push_back(request);
    auto dropped = std::make_shared<AnswerWhenDropped>();
    dropped->answer = [request] { request->Answer(request->fallback); };
    std::weak_ptr<MessageChannel> self = weak_from_this();
    target_->CallAfter([self, request, dropped, handler = std::move(handler)] {
      auto channel = self.lock();
      if (!channel || channel->IsClosed() || !request->Start()) return;
      const intptr_t answer = handler();
      request->Answer(answer);
      channel->Forget(request);
    });
  }
  return request->Wait();
}

void MessageChannel::Forget(const std::shared_ptr<Request>& request) {
  std::lock_guard guard(lock_);
  std::erase(waiting_, request);
}

void MessageChannel::Close() {
  std::vector<std::shared_ptr<Request>> waiting;
  {
    std::lock_guard guard(lock_);
    target_ = nullptr;
    waiting.swap(waiting_);
  }
  // A request whose handler is running (a dialog open in a nested loop) is answered by it; the
  // sender's objects must live until then.
  for (const auto& request : waiting)
    if (!request->Started()) request->Answer(request->fallback);
}

}  // namespace win
