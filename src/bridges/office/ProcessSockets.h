#pragma once
// The socket files that the programs of a process group listen on. A program that is killed cannot
// remove its own, and they would stay behind in the file system.
#include <string>
#include <sys/types.h>
#include <vector>

// Only sockets that no program outside the group holds. Read while the group is held still
// (SIGSTOP), so that no socket is added meanwhile.
std::vector<std::string> ListeningSocketFilesOfGroup(pid_t group);
