#pragma once
// The skin's pictures are PNG files named after their resource ids ("5007.png"), kept in the folder
// "skins" beside the executable.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// The folder the pictures are read from; by default "skins" in the executable's folder.
wxString GetSkinFolder();
void SetSkinFolder(const wxString& folder);

// The picture with this id; an invalid image (and a log line) when it is missing or unreadable.
wxImage LoadSkinImage(int id);
// The same as a bitmap, its transparent parts kept.
wxBitmap LoadSkinBitmap(int id);
