#pragma once
// The process's limit of open files.

namespace win {

// Raises the soft limit of open files to the hard one, as programs that hold many files do at
// start; returns the soft limit in force afterwards.
long RaiseOpenFileLimit();
// The soft limit of open files now.
long OpenFileLimit();

}  // namespace win
