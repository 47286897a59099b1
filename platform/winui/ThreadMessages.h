#pragma once
// Messages from other threads to a window of the user-interface thread, through the toolkit's
// event loop. A posted message returns at once; a sent message waits until the user-interface
// thread has handled it and returns the handler's answer (on the user-interface thread itself it
// runs directly). When the window closes its channel, every sent message still waiting is answered
// with its fallback, later ones are answered at once, and posted ones are dropped: no thread is
// ever left waiting on a window that is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class wxEvtHandler;

namespace win {

bool IsUiThread();

class MessageChannel : public std::enable_shared_from_this<MessageChannel> {
 public:
  // target receives the messages (a window, or the application object when null). Create on the
  // user-interface thread; the window keeps the channel and closes it before it is destroyed.
  static std::shared_ptr<MessageChannel> Create(wxEvtHandler* target = nullptr);
  ~MessageChannel();

  void PostMessage(std::function<void()> handler);
  intptr_t SendMessage(std::function<intptr_t()> handler, intptr_t fallback = 0);
  // User-interface thread: answers what waits, refuses what comes later.
  void Close();
  bool IsClosed() const;

 private:
  struct Request;
  explicit MessageChannel(wxEvtHandler* target);
  void Forget(const std::shared_ptr<Request>& request);

  mutable std::mutex lock_;
  wxEvtHandler* target_;  // null once closed
  std::vector<std::shared_ptr<Request>> waiting_;
};

}  // namespace win
