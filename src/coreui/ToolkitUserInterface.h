#pragma once
// Gives the document core its windows: message boxes and the password dialog on the toolkit's
// thread, the desktop's programs for files and pages, the display's facts.
void InstallToolkitUserInterface();
