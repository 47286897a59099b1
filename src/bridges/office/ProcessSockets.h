#pragma once
// The socket files that the programs of a process group have bound. A program that is killed cannot
// remove its own, and they would stay behind in the file system.
#include <string>
#include <sys/types.h>
#include <vector>

// The names of the group's sockets that listen or are bound and not yet listening (a file exists
// from bind on); connections, which bear their listener's name, are left out, and so are sockets
// that a program outside the group holds. Read while the group is held still (stopped, see
// WaitUntilGroupHalts), so that no socket is added meanwhile.
std::vector<std::string> BoundSocketFilesOfGroup(pid_t group);
