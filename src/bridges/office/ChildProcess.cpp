/*
 * Starts programs in process groups of their own, so that a program and the helpers in its group
 * can be ended together. Spawn and KillGroup are shared by two ways of use. A ChildProcess runs
 * with its output discarded until it ends or the object is destroyed, while RunProgram collects
 * the output and returns when the program is done, out of time or stopped. In both, the direct
 * child must still be reaped with waitpid after the group is killed.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ProcessGroup.h"
#include "ProcessSockets.h"

extern char** environ;

namespace {

// The vector borrows its pointers, so program and arguments must outlive it. The closing null
// marks the end of the list for posix_spawn.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// This program's environment with the entries replaced or added.
std::vector<std::string> Environment(const std::vector<std::string>& entries) {
  std::vector<std::string> result;
  for (char** variable = environ; *variable; ++variable) {
    std::string text = *variable;
    // The name keeps its "=", so an entry "PATH=..." replaces PATH but leaves a variable such as
    // PATHEXT alone.
    std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& entry : entries) replaced = replaced || entry.compare(0, name.size(), name) == 0;
    if (!replaced) result.push_back(text);
  }
  result.insert(result.end(), entries.begin(), entries.end());
  return result;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, int outputFd,
            const std::vector<std::string>& environment) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child the leader of a new group whose id is its pid. That is why KillGroup
  // can be given the pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Ignored signals stay ignored across exec. Resetting these two keeps this program's own
  // settings from reaching the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads its standard input meets the end of file at once instead of waiting on
  // this program's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    // The duplicates do not inherit close-on-exec, so they survive into the new program while the
    // pipe's original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv = ArgumentVector(program, arguments);
  std::vector<std::string> variables = Environment(environment);
  std::vector<char*> envp;
  // These pointers borrow from variables, which must stay unchanged until posix_spawn has
  // returned.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // The path is used as given, without a search through PATH. The error code is the return value,
  // not errno.
  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("could not start " + program + ": " + std::strerror(error));
  return pid;
}

// Kills every program of the group at once and waits until they have ended, not only the one this
// program can reap. The group is held still first, so that the socket files its programs have
// bound can be read without one being added meanwhile; they are removed after.
void KillGroup(pid_t group) {
  if (kill(-group, SIGSTOP) != 0) return;  // nothing of it is left
  // A thread stuck in the kernel (on a dead network share, say) is not waited for beyond this.
  WaitUntilGroupHalts(group, 5000);
  // The list is read while the stopped programs still exist. SIGKILL also ends stopped processes,
  // so they need not be continued first.
  std::vector<std::string> sockets = BoundSocketFilesOfGroup(group);
  kill(-group, SIGKILL);
  WaitUntilGroupEnds(group, 5000);
  for (const std::string& path : sockets) {
    struct stat info {};
    // The type is checked again without following a link, so a path that is no longer a socket is
    // left in place.
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(path.c_str());
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment)
    : pid_(Spawn(program, arguments, -1, environment)) {}

ChildProcess::~ChildProcess() { EndGroup(); }

bool ChildProcess::Running() {
  // Once reaped, the pid may be given to another process, so waitpid is not called on it again.
  if (reaped_) return false;
  pid_t done = waitpid(pid_, &status_, WNOHANG);
  if (done == pid_) reaped_ = true;
  return !reaped_;
}

// Returns the raw waitpid status, not the exit code: on Linux an exit with 3 comes back as 768. On
// a timeout it returns -1 and leaves the program running. A limit of 0 still checks once.
int ChildProcess::WaitFor(int limitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

void ChildProcess::EndGroup() {
  // With a pid of 0, the negated id in KillGroup would address this program's own group.
  if (pid_ <= 0) return;
  // Helpers the program left behind in its group go too, also when it has ended itself.
  KillGroup(pid_);
  if (!reaped_) {
    waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
}

// The output holds standard output and standard error together, or the reason when the start
// failed. The exit code is set only for a program that exited by itself within the limit.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, int limitMs,
                      const std::function<bool()>& stopRequested, const std::vector<std::string>& environment) {
  ProgramRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  pid_t pid;
  try {
    pid = Spawn(program, arguments, fds[1], environment);
  } catch (const std::exception& error) {
    close(fds[0]);
    close(fds[1]);
    run.output = error.what();
    return run;
  }
  // With this copy of the write end still open, read would never report the end of the output.
  close(fds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    if (stopRequested && stopRequested()) {
      // A stop shares the timeout's path below, where the group is killed; run.stopped tells the
      // two apart.
      run.stopped = timedOut = true;
      break;
    }
    pollfd entry{fds[0], POLLIN, 0};
    // With a stop hook the wait is cut into slices of at most 100 ms so that the hook is asked
    // regularly. Without one, poll may sleep for all the time left.
    int ready = poll(&entry, 1, static_cast<int>(stopRequested ? std::min<long long>(left.count(), 100) : left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero means that the last holder of the write end has closed it, which includes helpers that
    // inherited it.
    if (got <= 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  if (timedOut) {
    // The group is killed first, because waitpid has no limit and would otherwise wait for a
    // program that is still running. Output read so far is kept.
    KillGroup(pid);
    waitpid(pid, &status, 0);
    return run;
  }
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}
