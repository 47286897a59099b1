/*
 * Maps a help request to one of three pages and passes its file URL to the user interface's
 * desktop opener, if there is one.
 */
#include "Help.h"

#include "PathBuffer.h"
#include "UserInterface.h"

std::string GetHelpPagePath(uint32_t data) {
  const char16_t* page = u"index.htm";
  // The mask ignores the high half: 0x10023 selects page 35.
  switch (data & 0xFFFF) {
    case 35: case 37: case 39: case 41: case 60: page = u"advanced.htm"; break;
    case 87: case 88: case 89: page = u"pdfprops.htm"; break;
    default: break;
  }
  return PathBuffer().SetModuleRelative(u"help").Append(page).ToUtf8();
}

bool WinHelp(uint32_t data, unsigned /*command*/) {
  const std::string page = GetHelpPagePath(data);
  const UserInterface& ui = GetUserInterface();
  return ui.openWithDesktop != nullptr && ui.openWithDesktop("file://" + page, true);
}
