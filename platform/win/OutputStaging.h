#pragma once
// A private folder beside an output path (the same file system, mode 0700) that the output is made
// in. The finished file is renamed onto the output path; everything else written there (a
// program's own temporary and lock files, a half-written file after a stop) goes with the folder.
// Until the rename, a file the user had at the output path stays as it was.
#include <string>

namespace win {

class OutputStaging {
 public:
  // Throws std::runtime_error naming the cause when the output's folder is missing or cannot be
  // written, or the output path is a folder.
  explicit OutputStaging(const std::string& outputPath);
  ~OutputStaging();  // removes the private folder with all it holds
  OutputStaging(const OutputStaging&) = delete;
  OutputStaging& operator=(const OutputStaging&) = delete;

  // Where the file is made: the output's file name inside the private folder.
  const std::string& FilePath() const { return filePath_; }
  const std::string& OutputPath() const { return outputPath_; }
  // Moves the file onto the output path, keeping the old file's permissions (0644 for a new one).
  // Throws std::runtime_error naming the cause when it cannot.
  void Commit();

 private:
  std::string outputPath_;
  std::string folder_;
  std::string filePath_;
};

}  // namespace win
