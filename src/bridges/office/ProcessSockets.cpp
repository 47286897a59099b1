#include "ProcessSockets.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "ProcessGroup.h"

namespace {

// The St column of /proc/net/unix: 1 for a socket on its own (bound, listening or neither), 3 for a
// connection, which bears the name of the socket it was accepted on.
constexpr unsigned long kUnconnected = 1;

// The inodes of the sockets the process holds ("socket:[INODE]" links in /proc/PID/fd).
void AddSocketInodes(pid_t pid, std::set<unsigned long>& inodes) {
  std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    char target[64];
    ssize_t size = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (size <= 0) continue;
    target[size] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
  }
  closedir(fds);
}

}  // namespace

std::vector<std::string> BoundSocketFilesOfGroup(pid_t group) {
  // A socket that a program outside the group holds too (one it inherited from this program, for
  // one) is not the group's to remove.
  std::set<unsigned long> inodes, elsewhere;
  for (pid_t pid : RunningProcesses()) AddSocketInodes(pid, GroupOf(pid) == group ? inodes : elsewhere);
  for (unsigned long inode : elsewhere) inodes.erase(inode);
  std::vector<std::string> files;
  if (inodes.empty()) return files;
  // Num RefCount Protocol Flags Type St Inode Path; abstract names begin with '@', not '/'.
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, path;
    unsigned long flags = 0, type = 0, state = 0, inode = 0;
    fields >> slot >> references >> protocol >> std::hex >> flags >> type >> state >> std::dec >> inode;
    if (fields) std::getline(fields >> std::ws, path);
    if (state == kUnconnected && !path.empty() && path[0] == '/' && inodes.count(inode)) files.push_back(path);
  }
  return files;
}
