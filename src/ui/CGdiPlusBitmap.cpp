/*
 * Decodes pictures from a file or a memory block into the bitmap that the base class holds. Both
 * loaders drop the old picture first, so a failed load leaves the object empty, and both register
 * the PNG decoder before decoding. The resource folder is one setting for the whole process.
 */
#include "CGdiPlusBitmap.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>

namespace {

wxString g_resourceFolder;

// Looks for the handler first, since wxImage keeps one list per process and takes ownership of
// what is added.
void EnsurePngHandler() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

}  // namespace

wxString CGdiPlusBitmapResource::GetResourceFolder() {
  if (!g_resourceFolder.empty()) return g_resourceFolder;
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

void CGdiPlusBitmapResource::SetResourceFolder(const wxString& folder) { g_resourceFolder = folder; }

void CGdiPlusBitmapResource::Empty() { bitmap_ = wxBitmap(); }

bool CGdiPlusBitmapResource::Load(const wxString& name, const wxString& type, const wxString& folder) {
  Empty();
  if (name.empty()) return false;
  wxFileName file(name);
  if (!file.HasExt() && !type.empty()) file.SetExt(type.Lower());
  // An absolute name ignores both folders; a relative "ok" of type "PNG" becomes "ok.png" under
  // `folder` or the resource folder.
  if (file.IsRelative()) file.MakeAbsolute(folder.empty() ? GetResourceFolder() : folder);
  if (!file.FileExists()) return false;
  EnsurePngHandler();
  wxLogNull quiet;  // a damaged picture is a false result, not a message box
  wxImage image;
  if (!image.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
  bitmap_ = wxBitmap(image);
  return bitmap_.IsOk();
}

bool CGdiPlusBitmapResource::LoadFromMemory(const void* data, size_t size) {
  Empty();
  if (!data || size == 0) return false;
  EnsurePngHandler();
  wxLogNull quiet;
  wxMemoryInputStream stream(data, size);
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
  bitmap_ = wxBitmap(image);
  return bitmap_.IsOk();
}
