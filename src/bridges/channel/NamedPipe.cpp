/*
 * Carries whole messages over local sockets, with each blocking step bounded by a deadline and a
 * stop check. A server binds and listens in its constructor, and Connect then takes one client at
 * a time into the handle that reading and writing use; a client keeps trying to connect inside its
 * own constructor. Read and Write first go through the shared wait, then make a single
 * non-blocking transfer. The status they leave tells a caller why an operation failed, so it must
 * be looked at before the next call replaces it.
 */
#include "NamedPipe.h"

#include <errno.h>
#include <poll.h>
#include <pwd.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "TextEncoding.h"

using win::Utf16ToUtf8;
using win::Utf8ToUtf16;

namespace {

// Longest single poll, and so roughly the longest delay before a stop request is noticed.
constexpr int kSliceMs = 100;

// The abstract-namespace address of a name: a leading NUL, then the UTF-8 name without a NUL.
bool AbstractAddress(std::u16string_view name, sockaddr_un& address, socklen_t& length) {
  std::string utf8 = Utf16ToUtf8(name);
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The extra byte is the leading NUL, which takes up room in sun_path as well.
  if (utf8.empty() || utf8.size() + 1 > sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + 1, utf8.data(), utf8.size());
  // An abstract name is delimited by this length, not by a terminator: passing the full structure
  // size would make the trailing zeros part of the name, and the two sides must agree on it
  // exactly.
  length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + utf8.size());
  return true;
}

int MessageSocket() { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); }

}  // namespace

void NamedPipe::SetHandle(int fd) {
  CloseHandle();
  fd_ = fd;
}

void NamedPipe::CloseHandle() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool NamedPipe::WaitFor(int fd, short events) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_.limitMs);
  int sliceMs = 0;  // what is there already is taken before the stop check
  for (;;) {
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, sliceMs);
    if (ready > 0) return true;  // hang-ups and errors come out of the call that follows
    if (ready < 0 && errno != EINTR) {
      status_ = PipeStatus::Failed;
      return false;
    }
    if (wait_.stopRequested && wait_.stopRequested()) {
      status_ = PipeStatus::Stopped;
      return false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      status_ = PipeStatus::TimedOut;
      return false;
    }
    // With a limit of 250 ms and nothing arriving, the polls last about 0, 100, 100 and 50 ms, so
    // the last one ends at the deadline.
    sliceMs = int(std::min<long long>(left, kSliceMs));
  }
}

int NamedPipe::Read(void* buffer, size_t size) {
  if (fd_ < 0) {
    status_ = PipeStatus::Failed;
    return -1;
  }
  if (!WaitFor(fd_, POLLIN)) return -1;
  iovec part{buffer, size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  ssize_t got;
  // The waiting was done in WaitFor; MSG_DONTWAIT keeps this call from blocking past the limit if
  // nothing can be read after all.
  do got = ::recvmsg(fd_, &message, MSG_DONTWAIT);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    status_ = errno == ECONNRESET ? PipeStatus::Closed : PipeStatus::Failed;
    return -1;
  }
  // The kernel discards the part that did not fit, so the message is lost: a second Read with a
  // larger buffer would get the next message, not this one.
  if (message.msg_flags & MSG_TRUNC) {
    status_ = PipeStatus::Refused;
    return -1;
  }
  status_ = got == 0 ? PipeStatus::Closed : PipeStatus::Ok;
  return int(got);
}

int NamedPipe::Write(const void* data, size_t size) {
  // The same maximum sizes the buffer in ReadString, so any string message that passes here fits
  // there.
  if (fd_ < 0 || size > kMaxMessage) {
    status_ = PipeStatus::Failed;
    return -1;
  }
  if (!WaitFor(fd_, POLLOUT)) return -1;
  ssize_t sent;
  // MSG_NOSIGNAL makes a vanished peer show up as EPIPE, reported below as Closed, instead of a
  // SIGPIPE that could end the process.
  do sent = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT | MSG_EOR);
  while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    status_ = errno == EPIPE || errno == ECONNRESET ? PipeStatus::Closed : PipeStatus::Failed;
    return -1;
  }
  status_ = PipeStatus::Ok;
  return int(sent);
}

int NamedPipe::WriteString(const char16_t* text, int length) {
  if (length < 0) length = int(std::char_traits<char16_t>::length(text));
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(length) * 2 + 2);
  // Runs up to and including text[length], which must therefore be readable. It is normally the
  // NUL that ReadString requires: "A" is sent as 41 00 00 00.
  for (int i = 0; i <= length; ++i) {
    bytes.push_back(uint8_t(text[i]));
    bytes.push_back(uint8_t(text[i] >> 8));
  }
  return Write(bytes.data(), bytes.size());
}

std::optional<std::u16string> NamedPipe::ReadString() {
  std::vector<uint8_t> bytes(kMaxMessage);
  int got = Read(bytes.data(), bytes.size());
  if (got <= 0 || got % 2 != 0) {
    if (got > 0) status_ = PipeStatus::Refused;
    return std::nullopt;
  }
  std::u16string text;
  for (int i = 0; i < got; i += 2) {
    // Low byte first, whatever the machine's own byte order: 41 00 gives 0x0041. Whatever follows
    // the first NUL is ignored.
    char16_t c = char16_t(bytes[size_t(i)] | bytes[size_t(i) + 1] << 8);
    if (c == 0) return text;
    text += c;
  }
  status_ = PipeStatus::Refused;
  return std::nullopt;
}

uid_t NamedPipe::PeerUid() const {
  ucred peer{};
  socklen_t length = sizeof peer;
  // SO_PEERCRED is filled in by the kernel when the connection is made, so the peer does not
  // supply this value in a message.
  if (fd_ < 0 || getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return uid_t(-1);
  return peer.uid;
}

NamedPipeServer::NamedPipeServer(std::u16string_view name) {
  sockaddr_un address;
  socklen_t length;
  if (!AbstractAddress(name, address, length)) {
    createError_ = ENAMETOOLONG;
    return;
  }
  int fd = MessageSocket();
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
    // Saved before close, which may change errno. A name already in use arrives here as EADDRINUSE
    // from bind.
    createError_ = errno;
    if (fd >= 0) ::close(fd);
    return;
  }
  listenFd_ = fd;
}

bool NamedPipeServer::IsTrustedPeer(uid_t uid) {
  if (uid == geteuid() || uid == getuid() || uid == 0) return true;
  passwd entry{}, *found = nullptr;
  char text[1024];
  // getpwnam_r also returns 0 when there is no such user and then leaves found null, hence the
  // separate test.
  return getpwnam_r("lp", &entry, text, sizeof text, &found) == 0 && found && found->pw_uid == uid;
}

bool NamedPipeServer::ClientWaiting() const {
  // A zero timeout makes this a mere look: the client stays queued for Connect.
  pollfd p{listenFd_, POLLIN, 0};
  return listenFd_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool NamedPipeServer::Connect() {
  if (connected_ && !Disconnect()) return false;
  if (listenFd_ < 0) {
    status_ = PipeStatus::Failed;
    return false;
  }
  for (;;) {
    if (!WaitFor(listenFd_, POLLIN)) return false;
    // An accepted socket does not inherit the listener's close-on-exec flag, so it is requested
    // again.
    int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      // The client may have gone between the poll and the accept; that is no failure of the
      // server, so the wait resumes.
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      status_ = PipeStatus::Failed;
      return false;
    }
    SetHandle(client);
    // The peer's user can only be read from a connected socket, so the client is taken first and
    // dropped again if it is not accepted.
    if (IsTrustedPeer(PeerUid())) break;
    CloseHandle();
  }
  connected_ = true;
  status_ = PipeStatus::Ok;
  return true;
}

bool NamedPipeServer::Disconnect() {
  // A message socket sends at once; what the client has not read yet stays readable after close.
  CloseHandle();
  connected_ = false;
  return true;
}

// Both descriptors end as -1, so a repeated call, such as the destructor's after an explicit one,
// does nothing more. Connect fails from then on.
void NamedPipeServer::Close() {
  if (connected_) Disconnect();
  CloseHandle();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

NamedPipeClient::NamedPipeClient(std::u16string_view name, PipeWait wait) {
  SetWait(std::move(wait));
  sockaddr_un address;
  socklen_t length;
  if (!AbstractAddress(name, address, length)) {
    status_ = PipeStatus::Failed;
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_.limitMs);
  for (;;) {
    // Each attempt gets a new socket, because the state of one whose connect failed is not
    // dependable.
    int fd = MessageSocket();
    if (fd < 0) {
      status_ = PipeStatus::Failed;
      return;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      SetHandle(fd);
      status_ = PipeStatus::Ok;
      return;
    }
    int error = errno;
    ::close(fd);
    // These errors can pass: ECONNREFUSED, for one, is what an abstract name gives while nobody
    // listens on it. Others end the attempt at once.
    if (error != ECONNREFUSED && error != ENOENT && error != EAGAIN && error != EINTR) {
      status_ = PipeStatus::Failed;
      return;
    }
    if (wait_.stopRequested && wait_.stopRequested()) {
      status_ = PipeStatus::Stopped;
      return;
    }
    // Tested after an attempt, so even a limit of 0 tries to connect once.
    if (Clock::now() >= deadline) {
      status_ = PipeStatus::TimedOut;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
