#pragma once
// A picture held for drawing: PNG files from the resource folder (the executable's folder unless
// set), with alpha.
#include <wx/bitmap.h>
#include <wx/string.h>

class CGdiPlusBitmap {
 public:
  CGdiPlusBitmap() = default;
  virtual ~CGdiPlusBitmap() = default;
  bool IsEmpty() const { return !bitmap_.IsOk(); }
  const wxBitmap& GetBitmap() const { return bitmap_; }
  operator const wxBitmap&() const { return bitmap_; }

 protected:
  wxBitmap bitmap_;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  CGdiPlusBitmapResource() = default;
  // Name without extension gets ".png" for the type "PNG". `folder` empty: the resource folder.
  bool Load(const wxString& name, const wxString& type = "PNG", const wxString& folder = wxString());
  // The same from bytes in memory (the bytes are copied).
  bool LoadFromMemory(const void* data, size_t size);
  void Empty();

  // Where resources are looked for: the executable's folder unless set.
  static wxString GetResourceFolder();
  static void SetResourceFolder(const wxString& folder);
};
