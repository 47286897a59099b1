#include "UserInterface.h"

namespace {
UserInterface& Installed() {
  static UserInterface ui;
  return ui;
}
}  // namespace

// Installed once at start-up, before any worker runs.
void SetUserInterface(const UserInterface& ui) { Installed() = ui; }
const UserInterface& GetUserInterface() { return Installed(); }
