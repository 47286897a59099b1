#pragma once
// Starting another program and letting it run on its own.
#include <string>
#include <vector>

namespace win {

// Starts the program with the arguments (argv[1...]) and returns at once; false when it could not
// be started. The child is reaped in the background, so nothing lingers when it ends.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace win
