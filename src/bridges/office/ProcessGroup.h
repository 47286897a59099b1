#pragma once
// The processes of a process group, as /proc tells them.
#include <sys/types.h>
#include <vector>

std::vector<pid_t> RunningProcesses();
// -1 when the process is gone.
pid_t GroupOf(pid_t pid);
// After SIGSTOP reached the group: waits until each thread of its programs has indeed stopped or
// ended. A signal takes effect only when a thread leaves the kernel, so one may still be inside a
// call (halfway through binding a socket, say) when kill returns. False when limitMs passed first.
bool WaitUntilGroupHalts(pid_t group, int limitMs);
// After SIGKILL: waits until each thread of its programs has ended, so that none writes a file or
// holds one open after the caller went on to remove them. False when limitMs passed first.
bool WaitUntilGroupEnds(pid_t group, int limitMs);
