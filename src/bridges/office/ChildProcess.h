#pragma once
// A program started from an argument vector (never through a shell) in a process group of its own,
// so that ending it ends everything it started.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
 public:
  // Throws std::runtime_error when the program cannot be started. environment holds NAME=value
  // entries that replace or add to this program's own.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {});
  ~ChildProcess();  // ends the group when still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status (as waitpid gives it) once the program ended within the limit; -1 otherwise.
  int WaitFor(int limitMs);
  // Ends the whole group at once and reaps the child. The socket files its programs bound go
  // too: a killed program leaves them behind.
  void EndGroup();
  bool Running();
  pid_t Id() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// The output of a short-lived program, or an error when it did not end within the limit.
struct ProgramRun {
  int exitCode = -1;  // -1 when it was ended or did not start
  bool stopped = false;  // ended because stopRequested said so
  std::string output;  // standard output and standard error
};
// stopRequested, when given, is looked at several times a second; a stop ends the program's group
// as EndGroup does. environment as for ChildProcess.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, int limitMs,
                      const std::function<bool()>& stopRequested = {},
                      const std::vector<std::string>& environment = {});
