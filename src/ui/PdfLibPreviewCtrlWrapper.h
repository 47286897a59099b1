#pragma once
// The preview as the dialogs use it: its two scroll bars, the password prompt of the user-interface
// thread, the remembered path and the placeholder "Default.pdf" beside the executable.
#include <string>

#include "PDFPreviewCtrl.h"

class PdfLibPreviewCtrlWrapper : public PDFPreviewCtrl {
 public:
  PdfLibPreviewCtrlWrapper() = default;
  PdfLibPreviewCtrlWrapper(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = 0)
      : PDFPreviewCtrl(parent, id, pos, size, style) {}
  PdfLibPreviewCtrlWrapper(wxWindow* parent, wxWindowID id, const wxSize& size)
      : PDFPreviewCtrl(parent, id, wxDefaultPosition, size) {}
  ~PdfLibPreviewCtrlWrapper() override;

  // Keeps both bars and installs the user-interface password prompt.
  void SetScrollBars(wxScrollBar* horizontal, wxScrollBar* vertical);
  // Opens path at its first page; the path is remembered even when the open fails.
  bool SetDocument(const wxString& path);
  // The document, else the placeholder; true only when the document itself opened.
  bool LoadDocument(const wxString& path);
  bool ShowPlaceholder();
  bool IsShowingPlaceholder() const;
  bool IsShowing(const wxString& path) const;  // exact, case included
  static const wxString& GetPlaceholderPath();
  int GetZoomPercent() const;           // 100 without a zoom
  int GetCurrentPageNumber() const;     // 1-based, 0 when none
  void ShowAll(bool show);              // the control and both bars
  const wxString& GetCurrentPath() const { return currentPath_; }

 private:
  wxScrollBar* hScroll_ = nullptr;
  wxScrollBar* vScroll_ = nullptr;
  wxString currentPath_;
};
