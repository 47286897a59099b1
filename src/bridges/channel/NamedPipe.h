#pragma once
// Message sockets between the program and the virtual printer's side. A "pipe" is a local
// SOCK_SEQPACKET socket in the abstract namespace: it keeps message boundaries, knows when a
// client connects, and leaves nothing behind when its process ends. Every wait has a time limit
// and a stop check, so a dead or silent peer ends a job instead of hanging it.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Why the last operation ended without its result.
enum class PipeStatus { Ok, Closed, TimedOut, Stopped, Refused, Failed };

struct PipeWait {
  int limitMs = 60000;
  std::function<bool()> stopRequested;  // looked at about ten times a second while waiting
};

class NamedPipe {
 public:
  static constexpr size_t kMaxMessage = 65536;

  NamedPipe() = default;
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;
  virtual ~NamedPipe() { CloseHandle(); }

  void SetHandle(int fd);
  int GetHandle() const { return fd_; }
  void CloseHandle();
  bool IsValid() const { return fd_ >= 0; }

  void SetWait(PipeWait wait) { wait_ = std::move(wait); }
  PipeStatus LastStatus() const { return status_; }

  // One message of at most size bytes: its length, 0 when the peer has closed, -1 on failure. A
  // message longer than size is refused (-1, Refused), never cut short silently.
  int Read(void* buffer, size_t size);
  // One message: the bytes written or -1.
  int Write(const void* data, size_t size);
  // The characters of text (wcslen when length is -1) and the one character after them, UTF-16LE,
  // as one message of 2 x length + 2 bytes.
  int WriteString(const char16_t* text, int length = -1);
  // One message of UTF-16LE text up to its first NUL. Nothing when the message has an odd length
  // or no NUL, or when the read fails.
  std::optional<std::u16string> ReadString();

  // The user of the process at the other end, or -1 without a connection.
  uid_t PeerUid() const;

 protected:
  // Waits until fd has one of events, within the wait's limit and stop check.
  bool WaitFor(int fd, short events);

  int fd_ = -1;
  PipeWait wait_;
  PipeStatus status_ = PipeStatus::Ok;
};

class NamedPipeServer : public NamedPipe {
 public:
  // Listens on the name at once. When another process holds the name (another job), the server
  // is not listening and CreateError() tells why.
  explicit NamedPipeServer(std::u16string_view name);
  ~NamedPipeServer() override { Close(); }

  bool IsListening() const { return listenFd_ >= 0; }
  // A client has connected and waits to be taken.
  bool ClientWaiting() const;
  int CreateError() const { return createError_; }
  bool IsConnected() const { return connected_; }

  // Takes the next client of a trusted user (one that connected before the call too); another
  // client is sent away and the wait goes on. A connected server first lets its client go.
  bool Connect();
  bool Disconnect();
  void Close();

  // Same user, the superuser and the spooler's own user may speak to the program.
  static bool IsTrustedPeer(uid_t uid);

 private:
  int listenFd_ = -1;
  int createError_ = 0;
  bool connected_ = false;
};

class NamedPipeClient : public NamedPipe {
 public:
  // Connects to the server of that name, waiting for it to appear within the wait's limit.
  NamedPipeClient(std::u16string_view name, PipeWait wait = {});
};
