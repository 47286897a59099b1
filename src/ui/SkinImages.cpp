/*
 * Loads the skin's numbered PNG files and returns an invalid image or bitmap on failure, so
 * callers test IsOk before drawing.
 */
#include "SkinImages.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "Log.h"

namespace {
wxString g_skinFolder;
}

wxString GetSkinFolder() {
  // The default is worked out once and kept; setting an empty folder brings it back at the next
  // call.
  if (g_skinFolder.empty()) {
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    g_skinFolder = exe.GetPath() + wxFILE_SEP_PATH + "skins";
  }
  return g_skinFolder;
}

void SetSkinFolder(const wxString& folder) { g_skinFolder = folder; }

wxImage LoadSkinImage(int id) {
  static const bool handlersReady = [] {
    // Runs once, and registers the PNG handler only if the program has not already done so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return true;
  }();
  (void)handlersReady;
  wxString path = GetSkinFolder() + wxFILE_SEP_PATH + wxString::Format("%d.png", id);
  wxImage image;
  {
    wxLogNull quiet;  // a missing picture is logged below, not shown in a message box
    if (wxFileName::FileExists(path)) image.LoadFile(path, wxBITMAP_TYPE_PNG);
  }
  if (!image.IsOk()) LogLine("Skin picture missing or unreadable: %s", path.utf8_str().data());
  return image;
}

wxBitmap LoadSkinBitmap(int id) {
  wxImage image = LoadSkinImage(id);
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
