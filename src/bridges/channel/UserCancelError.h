#pragma once
// The user stopped a job while the printer side was working on it.
#include <stdexcept>

class user_cancel_error : public std::runtime_error {
 public:
  user_cancel_error() : std::runtime_error("Stop") {}
};
