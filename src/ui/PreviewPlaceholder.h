#pragma once
// Stand-in for the page preview until the rendering control is in the build: it keeps the
// document path, its page count, the current page and a zoom value, and paints a grey surface.
// Same operations and names as the preview wrapper, so the dialogs swap it out unchanged.
#include <string>

#include <wx/panel.h>

class wxScrollBar;

class PreviewPlaceholder : public wxPanel {
 public:
  PreviewPlaceholder(wxWindow* parent, wxWindowID id, const wxSize& size);

  void SetScrollBars(wxScrollBar* horizontal, wxScrollBar* vertical);
  bool LoadDocument(const wxString& path);
  bool ShowPlaceholder();
  bool IsShowing(const wxString& path) const { return m_path == path; }
  bool IsShowingPlaceholder() const { return m_path == GetPlaceholderPath(); }
  static wxString GetPlaceholderPath();

  int GetPageCount() const { return m_pageCount; }
  int GetCurrentPage() const { return m_currentPage; }
  int GetCurrentPageNumber() const { return m_currentPage + 1; }
  int GetZoomPercent() const { return m_zoomPercent; }

  bool GoToFirstPage() { return GoTo(m_pageCount < 1 ? -1 : 0); }
  bool GoToLastPage() { return GoTo(m_pageCount < 1 ? -1 : m_pageCount - 1); }
  bool GoToPreviousPage();
  bool GoToNextPage();
  bool GoToPage(int number);
  void ZoomIn();
  void ZoomOut();
  void OnHScroll(int code, int position) {}
  void OnVScroll(int code, int position) {}

 private:
  bool SetDocument(const wxString& path);
  bool GoTo(int page);
  void OnPaint(wxPaintEvent& event);

  wxString m_path;
  int m_pageCount = -1;
  int m_currentPage = -1;
  int m_zoomPercent = 100;
};
