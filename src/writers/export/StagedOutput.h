#pragma once
// An output file made under a temporary name beside its final place and moved there only when it
// is whole: a failed or stopped conversion leaves neither a file nor a truncated one, and what was
// at the final place before stays until the new file replaces it.
#include <string>

class StagedOutput {
 public:
  StagedOutput() = default;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  // Chooses the temporary name. False (with Error() set) for an empty path, a path that is the
  // input file itself, or a folder that does not exist.
  bool Prepare(const char16_t* finalPath, const char16_t* inputPath);
  const std::u16string& TemporaryPath() const { return temporary_; }
  // Moves the temporary file onto the final path; false (the temporary file removed) on failure.
  bool Commit();
  // Removes the temporary file, if any.
  void Discard();
  const std::string& Error() const { return error_; }

 private:
  std::u16string final_;
  std::u16string temporary_;
  std::string error_;
};
