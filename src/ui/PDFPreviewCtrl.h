#pragma once
// Shows one page of a PDF document at a time: zoom steps (fixed factors plus fit-width and
// fit-page), paging, two scroll bars that belong to the parent, an optional highlighted rectangle and
// an optional rubber-band selection. The control opens and closes the document it shows, reading the
// file once for both the pages' geometry and their drawing.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/scrolbar.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "ASFixed.h"
#include "PasswordCallback.h"
#include "RenderDocument.h"

class COrvaneRectTracker;

struct ZOOM_DESC {
  double factor = 1.0;  // 1.0 draws one point as one pixel
  bool fitsWidth = false;
  bool fitsHeight = false;
};

// Told the page point of every click on the page.
using PreviewPointCallback = void (*)(void* userData, ASFixed x, ASFixed y);

// Scroll codes of OnHScroll/OnVScroll.
enum PreviewScrollCode {
  previewLineUp = 0,
  previewLineDown = 1,
  previewPageUp = 2,
  previewPageDown = 3,
  previewThumbPosition = 4,
  previewThumbTrack = 5,
  previewTop = 6,
  previewBottom = 7,
  previewEndScroll = 8,
};

class PDFPreviewCtrl : public wxWindow {
 public:
  static constexpr size_t kMaxPath = 1024;  // characters, terminator included

  PDFPreviewCtrl();
  PDFPreviewCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  ~PDFPreviewCtrl() override;

  // pageNumber is 1-based; outside 1..count no page is current.
  bool OpenDocument(const wxString& path, int pageNumber);
  void CloseDocument();

  // Each returns whether the page changed.
  bool GoToFirstPage();
  bool GoToLastPage();
  bool GoToPreviousPage();
  bool GoToNextPage();
  bool GoToPage(int number);
  int GetCurrentPage() const { return currentPage_; }  // 0-based, -1 none
  int GetPageCount() const { return pageCount_; }      // -1 when no document is open

  void ZoomIn();
  void ZoomOut();
  bool GetZoomFactor(double& factor) const;
  bool FormatZoom(wxString& text) const;  // "12.5 %", "100 %"

  // Remembers both bars (either may be null) and disables them. The control listens to the bars'
  // scroll events itself; a parent need not forward them.
  void AttachScrollBars(wxScrollBar* horizontal, wxScrollBar* vertical);
  void OnHScroll(int code, int thumbPos);
  void OnVScroll(int code, int thumbPos);

  void SetPasswordCallback(PasswordCallbackProc callback, void* userData);
  void SetPointCallback(PreviewPointCallback callback, void* userData);
  void SetHighlightRect(bool on, const ASFixedPoint& corner1, const ASFixedPoint& corner2);
  void SetDrawContents(bool on);
  void EnableSelection(bool on);
  bool GetSelection(ASFixedPoint& corner1, ASFixedPoint& corner2) const;

  void UpdateLayout();
  void DrawPage(wxDC& dc, const wxRect* update);
  // The client area as DrawPage paints it.
  wxBitmap RenderClient();

  // Client point to page point (user space of the page); false off the page.
  bool DeviceToPage(const wxPoint& client, ASFixedPoint& page);
  // Page point to client pixel, truncated toward zero; false without a page.
  bool PageToDevice(const ASFixedPoint& page, wxPoint& client) const;

  const wxString& GetPath() const { return path_; }
  const std::vector<ZOOM_DESC>& GetZoomList() const { return zoomList_; }
  int GetZoomIndex() const { return zoomIndex_; }
  wxSize GetLayoutSize() const { return layoutSize_; }
  wxSize GetPageSizeInPixels() const { return pagePixels_; }
  wxPoint GetPageOffset() const { return pageOffset_; }
  wxPoint GetScrollPosition() const { return scrollPos_; }
  ASFixedPoint GetLastClickPoint() const { return lastClick_; }
  COrvaneRectTracker* GetTracker() const { return tracker_.get(); }
  // Size of the kept rendering: never more than the visible part of the page.
  wxSize GetRenderedSize() const { return rendered_.bitmap.IsOk() ? rendered_.bitmap.GetSize() : wxSize(0, 0); }

  // The authorisation procedure of the open, for a document that wants a password: asks the
  // callback up to three times, then tells it "ERROR".
  bool RequestPassword();

 private:
  bool ComputePageSize();
  bool ComputeFitFactors(double& fitWidth, double& fitHeight) const;
  void BuildZoomList();
  void AddZoom(double factor, bool fitsWidth, bool fitsHeight);
  void UpdateScrollBars();
  static int ComputeScrollPos(int code, int thumbPos, int current, int client, int layout);
  void Scroll(wxScrollBar* bar, int code, int thumbPos, bool horizontal);
  bool GoTo(int page);
  // Device matrix of the current page: flipped, scaled, moved to the page rectangle's corner.
  bool DeviceMatrix(ASFixedMatrix& m) const;
  static wxPoint ToPixels(const ASFixedMatrix& device, const ASFixedPoint& page);
  wxRect PageRect() const;
  void DrawFrame(wxDC& dc, const wxRect& pageRect) const;
  void DrawHighlight(wxMemoryDC& dc, wxBitmap& canvas, const ASFixedMatrix& device) const;
  void PaintPageContents(wxDC& dc, const wxRect& pageRect);
  bool ConvertTrackerCorners();
  void OnScrollEvent(wxScrollEvent& event);
  void OnBarDestroyed(wxWindowDestroyEvent& event);

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  ASFixedPoint lastClick_;
  // The open document: pages, their geometry and their drawing, from one reading of the file.
  render::PdfRenderDoc document_;
  int currentPage_ = -1;
  int pageCount_ = -1;
  int zoomIndex_ = -1;
  wxScrollBar* hBar_ = nullptr;
  wxScrollBar* vBar_ = nullptr;
  PasswordCallbackProc passwordCallback_ = nullptr;
  void* passwordUser_ = nullptr;
  PreviewPointCallback pointCallback_ = nullptr;
  void* pointUser_ = nullptr;
  std::vector<ZOOM_DESC> zoomList_;
  wxString path_;
  ASFixedMatrix flipped_;     // flipped matrix of the current page
  double pageWidth_ = 0;      // points at zoom 1, as shown
  double pageHeight_ = 0;
  wxSize layoutSize_{0, 0};
  wxSize pagePixels_{0, 0};
  wxPoint pageOffset_{0, 0};
  wxPoint scrollPos_{0, 0};
  ASFixedPoint highlight1_, highlight2_;
  bool highlightOn_ = false;
  bool drawContents_ = true;
  std::unique_ptr<COrvaneRectTracker> tracker_;
  bool selectionMode_ = false;
  ASFixedPoint selection1_, selection2_;
  bool selectionValid_ = false;

  // The last rendering: the visible part of the page, kept until page, zoom or view change.
  struct Rendered {
    int page = -1;
    double factor = 0;
    wxRect slice;  // in page pixels
    render::DrawResult result = render::DrawResult::noPage;
    wxBitmap bitmap;
  } rendered_;

  wxDECLARE_EVENT_TABLE();
};

