#pragma once
// The one channel from worker code to the user interface: a Sender holds a Receiver and hands
// itself to it. The user interface is the Receiver; it tells senders apart by run-time type.
class Sender;

class Receiver {
 public:
  // A request that must run on the user-interface thread (code 0: a password request). The
  // caller waits for the answer.
  virtual int OnNotify(int code, Sender* sender) = 0;
  // Progress; flag marks OCR progress. Returns at once.
  virtual void OnProgress(int done, int total, bool flag) {}
  // The start of an open-ended progress. Returns at once.
  virtual void OnBusy() {}
  // A status line; the receiver copies the text. Returns at once.
  virtual void OnStatusText(const char16_t* text) {}
  virtual void OnReserved1(void* unused) {}
  virtual void OnReserved2(void* unused) {}
  // The end of a job; the caller waits until the user interface has shown the result.
  virtual void OnTaskFinished(Sender* task) {}

 protected:
  ~Receiver() = default;  // never deleted through this interface
};

class Sender {
 public:
  explicit Sender(Receiver* receiver = nullptr) : receiver_(receiver) {}
  // The receiver's OnNotify(code, this), or 0 without a receiver.
  virtual int Notify(int code);
  // Senders are deleted through this base (a task by its worker thread).
  virtual ~Sender() = default;

  Receiver* GetReceiver() const { return receiver_; }

 protected:
  Sender(const Sender&) = default;
  Sender& operator=(const Sender&) = default;

  Receiver* receiver_;
};

// A sender whose operation runs on the user-interface thread: the user interface calls
// Execute(code, nullptr) when it receives one.
class ExecuteFromMainThread : public Sender {
 public:
  using Sender::Sender;
  virtual int Execute(int code, void* unused) = 0;
};
