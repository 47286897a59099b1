#pragma once
// A named mutex that exists while a process holds it and that other processes can test: a lock
// file in the runtime folder, share-locked by every holder and removed by the last one.
#include <string>
#include <string_view>

namespace win {

class NamedMutex {
 public:
  explicit NamedMutex(std::string_view name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  bool IsHeld() const { return m_fd >= 0; }

 private:
  std::string m_path;
  int m_fd = -1;
};

// The lock file that stands for the name.
std::string NamedMutexPath(std::string_view name);
// True while some process holds a NamedMutex of this name.
bool IsNamedMutexHeld(std::string_view name);

}  // namespace win
