#include "ProcessGroup.h"

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::vector<pid_t> NumberedEntries(const std::string& folder) {
  std::vector<pid_t> ids;
  DIR* listing = opendir(folder.c_str());
  if (!listing) return ids;
  while (dirent* entry = readdir(listing)) {
    char* end = nullptr;
    long id = std::strtol(entry->d_name, &end, 10);
    if (id > 0 && *end == '\0') ids.push_back(static_cast<pid_t>(id));
  }
  closedir(listing);
  return ids;
}

// The fields of a stat file after the name in parentheses (state, parent, group, ...); empty when
// the task is gone.
std::string StatFieldsAfterName(const std::string& statFile) {
  std::ifstream in(statFile);
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  return close == std::string::npos ? std::string() : line.substr(close + 1);
}

bool Ended(char state) { return state == 'Z' || state == 'X' || state == 'x'; }
bool Halted(char state) { return state == 'T' || state == 't' || Ended(state); }

// Whether the thread's state (from its stat file) passes; a thread that is gone has ended.
bool ThreadIs(pid_t pid, pid_t thread, bool (*passes)(char)) {
  std::istringstream fields(
      StatFieldsAfterName("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat"));
  char state = 0;
  return !(fields >> state) || passes(state);
}

bool EveryThreadOfGroupIs(pid_t group, bool (*passes)(char)) {
  for (pid_t pid : RunningProcesses()) {
    if (GroupOf(pid) != group) continue;
    for (pid_t thread : NumberedEntries("/proc/" + std::to_string(pid) + "/task"))
      if (!ThreadIs(pid, thread, passes)) return false;
  }
  return true;
}

// No notice comes when another program's child stops or ends, so /proc is read again until it has.
bool WaitUntilEveryThreadOfGroupIs(pid_t group, bool (*passes)(char), int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!EveryThreadOfGroupIs(group, passes)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

std::vector<pid_t> RunningProcesses() { return NumberedEntries("/proc"); }

pid_t GroupOf(pid_t pid) {
  std::istringstream fields(StatFieldsAfterName("/proc/" + std::to_string(pid) + "/stat"));
  std::string state;
  long parent = 0, group = -1;
  fields >> state >> parent >> group;
  return fields ? static_cast<pid_t>(group) : -1;
}

bool WaitUntilGroupHalts(pid_t group, int limitMs) { return WaitUntilEveryThreadOfGroupIs(group, Halted, limitMs); }

bool WaitUntilGroupEnds(pid_t group, int limitMs) { return WaitUntilEveryThreadOfGroupIs(group, Ended, limitMs); }
