/*
 * Adds to the base preview a remembered path, a fallback document, a password prompt and joint
 * visibility with the scroll bars. SetScrollBars comes before the first open, since it also
 * installs the password callback. SetDocument records the path and opens it; LoadDocument builds
 * on that and turns to the placeholder on failure.
 */
#include "PdfLibPreviewCtrlWrapper.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "PasswordCache.h"
#include "PasswordCallbackClass.h"
#include "TextEncoding.h"

PdfLibPreviewCtrlWrapper::~PdfLibPreviewCtrlWrapper() = default;

const wxString& PdfLibPreviewCtrlWrapper::GetPlaceholderPath() {
  static const wxString path = [] {
    wxFileName name(wxStandardPaths::Get().GetExecutablePath());
    name.SetFullName("Default.pdf");
    return name.GetFullPath();
  }();
  return path;
}

void PdfLibPreviewCtrlWrapper::SetScrollBars(wxScrollBar* horizontal, wxScrollBar* vertical) {
  hScroll_ = horizontal;
  vScroll_ = vertical;
  AttachScrollBars(horizontal, vertical);
  SetPasswordCallback(&RequestPasswordOnUiThread, nullptr);
}

bool PdfLibPreviewCtrlWrapper::SetDocument(const wxString& path) {
  // Stored before the open, so IsShowing answers for the last path requested, even one that
  // failed.
  currentPath_ = path;
  if (!OpenDocument(path, 1)) return false;
  // Reached only after a successful open.
  CommitDocumentPassword(win::Utf8ToUtf16(path.utf8_string()).c_str());
  return true;
}

bool PdfLibPreviewCtrlWrapper::LoadDocument(const wxString& path) {
  if (SetDocument(path)) {
    GoToFirstPage();
    return true;
  }
  // The result stays false even when the placeholder opens.
  if (SetDocument(GetPlaceholderPath())) GoToFirstPage();
  return false;
}

bool PdfLibPreviewCtrlWrapper::ShowPlaceholder() { return SetDocument(GetPlaceholderPath()); }

bool PdfLibPreviewCtrlWrapper::IsShowingPlaceholder() const { return currentPath_ == GetPlaceholderPath(); }

bool PdfLibPreviewCtrlWrapper::IsShowing(const wxString& path) const { return currentPath_ == path; }

int PdfLibPreviewCtrlWrapper::GetZoomPercent() const {
  double factor;
  if (!GetZoomFactor(factor)) return 100;
  // Truncates: a factor of 0.125 gives 12.
  return static_cast<int>(factor * 100);
}

int PdfLibPreviewCtrlWrapper::GetCurrentPageNumber() const { return GetCurrentPage() + 1; }

void PdfLibPreviewCtrlWrapper::ShowAll(bool show) {
  if (hScroll_) hScroll_->Show(show);
  if (vScroll_) vScroll_->Show(show);
  Show(show);
}
