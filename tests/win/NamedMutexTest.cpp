/*
 * Checks a mutex that is known by name across processes and backed by a file. Holding it means
 * having a live object: several holders may coexist, and the name is free once the last one is
 * gone. The second test forks a child and uses two pipes to fix the order of events between the
 * processes.
 */
#include "NamedMutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// The process id keeps parallel test runs from meeting on the same name.
std::string UniqueName() { return "Vozivo Test Mutex " + std::to_string(getpid()); }

TEST(NamedMutex, ExistsWhileHeldAndGoneWithTheLastHolder) {
  const std::string name = UniqueName();
  EXPECT_FALSE(win::IsNamedMutexHeld(name));
  {
    win::NamedMutex first(name);
    ASSERT_TRUE(first.IsHeld());
    EXPECT_TRUE(win::IsNamedMutexHeld(name));
    {
      win::NamedMutex second(name);  // created, not owned: a second holder is fine
      EXPECT_TRUE(second.IsHeld());
    }
    EXPECT_TRUE(win::IsNamedMutexHeld(name));
    EXPECT_TRUE(std::filesystem::exists(win::NamedMutexPath(name)));
  }
  EXPECT_FALSE(win::IsNamedMutexHeld(name));
  EXPECT_FALSE(std::filesystem::exists(win::NamedMutexPath(name)));
}

TEST(NamedMutex, SeenByAnotherProcessAndReleasedWhenItDies) {
  const std::string name = UniqueName() + " child";
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    win::NamedMutex held(name);
    // The child reports only after it has tried to take the mutex, so the parent's blocking read
    // ensures that the check there is not made too early.
    char c = held.IsHeld() ? 'y' : 'n';
    (void)!write(toParent[1], &c, 1);
    (void)!read(toChild[0], &c, 1);  // hold until told
    _exit(0);                        // no destructor: as if the process were killed
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_TRUE(win::IsNamedMutexHeld(name));
  (void)!write(toChild[1], &c, 1);
  int status = 0;
  // Waiting for the child's end makes sure that whatever it held has been released by the system
  // before the next check.
  waitpid(child, &status, 0);
  // A holder that died leaves the file, but nobody holds it.
  EXPECT_FALSE(win::IsNamedMutexHeld(name));
  { win::NamedMutex again(name); EXPECT_TRUE(again.IsHeld()); }
  // The new holder took over the file left by the dead one and removed it on its own release.
  EXPECT_FALSE(std::filesystem::exists(win::NamedMutexPath(name)));
}

TEST(NamedMutex, NameWithSlashStaysInTheRuntimeFolder) {
  const std::string path = win::NamedMutexPath("a/b");
  EXPECT_EQ(path.find("a/b"), std::string::npos);
  EXPECT_NE(path.find("a_b"), std::string::npos);
}

}  // namespace
