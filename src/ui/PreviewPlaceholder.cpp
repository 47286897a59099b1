/*
 * Keeps the navigation state of a document and paints a blank sheet in place of its page. Loading
 * records the path and page count, then moves to the first page; when that fails, the default
 * document is tried instead. Pages count from 0 inside and from 1 in GoToPage, and -1 stands for
 * no page.
 */
#include "PreviewPlaceholder.h"

#include <wx/dcclient.h>
#include <wx/scrolbar.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PdfPageCount.h"
#include "PdfToolsUiHooks.h"

PreviewPlaceholder::PreviewPlaceholder(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN) {
  SetBackgroundColour(wxColour(128, 128, 128));
  Bind(wxEVT_PAINT, &PreviewPlaceholder::OnPaint, this);
}

void PreviewPlaceholder::SetScrollBars(wxScrollBar* horizontal, wxScrollBar* vertical) {
  if (horizontal) horizontal->Disable();
  if (vertical) vertical->Disable();
}

wxString PreviewPlaceholder::GetPlaceholderPath() {
  return ToWx(PathBuffer().SetModuleRelative(u"Default.pdf").ToWString());
}

bool PreviewPlaceholder::SetDocument(const wxString& path) {
  m_path = path;
  m_pageCount = -1;
  // Dropping to -1 makes the GoTo(0) that follows a load count as a change, even if page 0 was
  // current before.
  m_currentPage = -1;
  int count = CountPdfPages(path);
  if (count < 0) return false;
  m_pageCount = count;
  Refresh();
  return true;
}

bool PreviewPlaceholder::LoadDocument(const wxString& path) {
  if (SetDocument(path)) {
    GoToFirstPage();
    return true;
  }
  // The result stays false even when the default document loads, so the caller learns that its own
  // file failed.
  if (SetDocument(GetPlaceholderPath())) GoToFirstPage();
  return false;
}

bool PreviewPlaceholder::ShowPlaceholder() { return SetDocument(GetPlaceholderPath()); }

// Does no range check; the callers pass a page that exists or -1.
bool PreviewPlaceholder::GoTo(int page) {
  if (page == m_currentPage) return false;
  m_currentPage = page;
  m_zoomPercent = 100;
  Refresh();
  return true;
}

bool PreviewPlaceholder::GoToPreviousPage() {
  if (m_pageCount < 1) return GoTo(-1);
  return m_currentPage < 1 ? false : GoTo(m_currentPage - 1);
}

bool PreviewPlaceholder::GoToNextPage() {
  if (m_pageCount < 1) return GoTo(-1);
  return m_currentPage >= m_pageCount - 1 ? false : GoTo(m_currentPage + 1);
}

bool PreviewPlaceholder::GoToPage(int number) {
  if (number < 1 || number > m_pageCount) return false;
  return GoTo(number - 1);
}

// Steps by factors of two between 25 and 800: from 100 up through 200 and 400, down through 50.
void PreviewPlaceholder::ZoomIn() { if (m_zoomPercent < 800) m_zoomPercent *= 2; }
void PreviewPlaceholder::ZoomOut() { if (m_zoomPercent > 25) m_zoomPercent /= 2; }

void PreviewPlaceholder::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (m_currentPage < 0) return;
  wxSize size = GetClientSize();
  // Fits a 17:22 sheet by height, then by width if it is too wide, keeping 12 pixels free on each
  // side. A 250 by 300 area gives h = 276 and w = 213, which fits; at a width of 150, w drops to
  // 126 and h to 163.
  int h = size.y - 24, w = h * 17 / 22;
  if (w > size.x - 24) { w = size.x - 24; h = w * 22 / 17; }
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle((size.x - w) / 2, (size.y - h) / 2, w, h);
}
