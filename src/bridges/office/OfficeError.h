#pragma once
// A failure of the office suite or of a document in it, with a text for the user.
#include <stdexcept>
#include <string>

class OfficeError : public std::runtime_error {
 public:
  explicit OfficeError(const std::string& text) : std::runtime_error(text) {}
};

// The user stopped while the suite worked: the suite was ended and the call did not finish.
class OfficeStopped : public OfficeError {
 public:
  OfficeStopped() : OfficeError("Stop") {}
};
