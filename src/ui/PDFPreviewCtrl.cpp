/*
 * Shows one page of a PDF at a chosen zoom, with scrolling, an optional highlight and a
 * rubber-band selection. Opening, paging and resizing go through UpdateLayout, which measures the
 * page, rebuilds the zoom list and recomputes the scroll layout; zooming repeats only the last of
 * these. Painting composes the client area in a bitmap from the resulting offsets. Mouse points
 * return to page coordinates through the inverse of the matrix that places the highlight. A page
 * or zoom index of -1 means there is none.
 */
#include "PDFPreviewCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>

#include "COrvaneRectTracker.h"
#include "TextEncoding.h"

namespace {

const wxColour kGrey(128, 128, 128);
const wxColour kLightRed(255, 192, 192);
// Pixels kept free on each side of the page.
constexpr int kMargin = 17;
// Pixels moved by a line step; a page step also keeps this much of the old view.
constexpr int kLineStep = 20;

// The flipped matrix of a page and its size as shown (points at zoom 1).
bool ReadPageGeometry(const render::PdfRenderDoc& doc, int index, ASFixedMatrix& flipped, double& width,
                      double& height) {
  ASFixedRect crop;
  if (!doc.GetPageGeometry(index, crop, flipped)) return false;
  ASFixedRect shown;
  // Measured after the transform, so a page turned by its matrix reports the width and height it
  // has on screen.
  ASFixedMatrixTransformRect(&shown, &flipped, &crop);
  width = FixedToDouble(shown.right - shown.left);
  height = FixedToDouble(shown.top - shown.bottom);
  return true;
}

// Rounds up so that a partly covered pixel counts, while the small offset absorbs floating-point
// noise: 612.00000001 gives 612, but 612.3 gives 613.
int PixelsUp(double v) { return static_cast<int>(std::ceil(v - 1e-7)); }

int ScrollCodeOf(const wxEventType type) {
  if (type == wxEVT_SCROLL_LINEUP) return previewLineUp;
  if (type == wxEVT_SCROLL_LINEDOWN) return previewLineDown;
  if (type == wxEVT_SCROLL_PAGEUP) return previewPageUp;
  if (type == wxEVT_SCROLL_PAGEDOWN) return previewPageDown;
  if (type == wxEVT_SCROLL_THUMBTRACK) return previewThumbTrack;
  if (type == wxEVT_SCROLL_THUMBRELEASE) return previewThumbPosition;
  if (type == wxEVT_SCROLL_TOP) return previewTop;
  if (type == wxEVT_SCROLL_BOTTOM) return previewBottom;
  // What is left, such as wxEVT_SCROLL_CHANGED, becomes a code that does not move the view.
  return previewEndScroll;
}

}  // namespace

wxBEGIN_EVENT_TABLE(PDFPreviewCtrl, wxWindow)
  EVT_PAINT(PDFPreviewCtrl::OnPaint)
  EVT_SIZE(PDFPreviewCtrl::OnSize)
  EVT_LEFT_DOWN(PDFPreviewCtrl::OnLeftDown)
  EVT_LEFT_UP(PDFPreviewCtrl::OnLeftUp)
  EVT_MOTION(PDFPreviewCtrl::OnMotion)
  EVT_SET_CURSOR(PDFPreviewCtrl::OnSetCursor)
  EVT_MOUSE_CAPTURE_LOST(PDFPreviewCtrl::OnCaptureLost)
wxEND_EVENT_TABLE()

PDFPreviewCtrl::PDFPreviewCtrl() { CloseDocument(); }

PDFPreviewCtrl::PDFPreviewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  // The state is made empty before the window exists, because creation may already deliver a size
  // event that runs UpdateLayout.
  CloseDocument();
  Create(parent, id, pos, size, style);
}

bool PDFPreviewCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The page is centred, so a resize moves all of it and the whole area has to be repainted.
  return wxWindow::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, "PDFPreviewCtrl");
}

PDFPreviewCtrl::~PDFPreviewCtrl() {
  // A window must not be destroyed while it holds the mouse capture.
  if (HasCapture()) ReleaseMouse();
  // Unbinds the handlers, since the bars belong to the parent and may outlive this control.
  AttachScrollBars(nullptr, nullptr);
  CloseDocument();
  tracker_.reset();
}

// ---- document ----

bool PDFPreviewCtrl::OpenDocument(const wxString& path, int pageNumber) {
  // The former document is gone even when the new one cannot be opened.
  CloseDocument();
  if (path.length() >= kMaxPath) return false;
  // Set before loading because RequestPassword passes this path to the callback.
  path_ = path;
  const render::PdfRenderDoc::LoadResult loaded = document_.Load(path.utf8_string());
  if (loaded == render::PdfRenderDoc::LoadResult::failed ||
      (loaded == render::PdfRenderDoc::LoadResult::locked && !RequestPassword())) {
    document_.Close();
    path_.clear();
    return false;
  }
  pageCount_ = document_.PageCount();
  // The caller counts from 1, currentPage_ from 0. A number outside the document leaves
  // currentPage_ at -1, so the document opens with no page drawn until a paging call selects one.
  if (pageNumber >= 1 && pageNumber <= pageCount_) currentPage_ = pageNumber - 1;
  UpdateLayout();
  return true;
}

void PDFPreviewCtrl::CloseDocument() {
  path_.clear();
  document_.Close();
  pageWidth_ = pageHeight_ = 0;
  flipped_ = ASFixedMatrix();
  layoutSize_ = pagePixels_ = wxSize(0, 0);
  pageOffset_ = scrollPos_ = wxPoint(0, 0);
  currentPage_ = pageCount_ = zoomIndex_ = -1;
  zoomList_.clear();
  // The kept drawing is matched by page, factor and slice, not by document, so it must be dropped
  // here or the next document could show it.
  rendered_ = Rendered();
}

bool PDFPreviewCtrl::RequestPassword() {
  if (!document_.IsLocked() || !passwordCallback_) return false;
  const std::u16string path = win::Utf8ToUtf16(path_.utf8_string());
  // Up to three passwords are tried; a callback that returns false ends the attempts at once.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::u16string password;
    if (!passwordCallback_(&password, path.c_str(), passwordUser_)) return false;
    if (document_.Unlock(password)) return true;
  }
  // After the third wrong password the callback runs once more with a marker in place of a
  // password, to tell it of the failure. Its result is ignored.
  std::u16string error = kPasswordFailedMarker;
  passwordCallback_(&error, path.c_str(), passwordUser_);
  return false;
}

void PDFPreviewCtrl::SetPasswordCallback(PasswordCallbackProc callback, void* userData) {
  passwordCallback_ = callback;
  passwordUser_ = userData;
}

void PDFPreviewCtrl::SetPointCallback(PreviewPointCallback callback, void* userData) {
  pointCallback_ = callback;
  pointUser_ = userData;
}

// ---- layout and zoom ----

bool PDFPreviewCtrl::ComputePageSize() {
  // Zeroed first, so a page that cannot be measured leaves no size from the previous one.
  pageWidth_ = pageHeight_ = 0;
  if (!document_.IsOpen() || currentPage_ < 0) return false;
  double width = 0, height = 0;
  if (!ReadPageGeometry(document_, currentPage_, flipped_, width, height)) return false;
  pageWidth_ = width;
  pageHeight_ = height;
  return true;
}

bool PDFPreviewCtrl::ComputeFitFactors(double& fitWidth, double& fitHeight) const {
  const ASFixed w = DoubleToFixed(pageWidth_), h = DoubleToFixed(pageHeight_);
  if (w == 0 || h == 0) return false;
  const wxSize client = GetClientSize();
  // The 64-bit type leaves room for the shift by 16 below.
  const int64_t cw = client.x - 2 * kMargin, ch = client.y - 2 * kMargin;
  // A window too small for its margins has no fitting factor; a factor of 0 or less draws nothing.
  if (cw <= 0 || ch <= 0) return false;
  // Both sides are in 16.16 form, so the quotient is a plain factor: a client width of 646 leaves
  // 612 after the margins, and a 612-point page then gets 1.0.
  fitWidth = static_cast<double>(cw << 16) / w;
  fitHeight = static_cast<double>(ch << 16) / h;
  return true;
}

void PDFPreviewCtrl::AddZoom(double factor, bool fitsWidth, bool fitsHeight) {
  auto it = zoomList_.begin();
  for (; it != zoomList_.end(); ++it) {
    // A factor already listed keeps its entry and its flags. The list stays in ascending order
    // without duplicates, which lets ZoomIn and ZoomOut work by moving the index one step.
    if (it->factor == factor) return;
    if (it->factor > factor) break;
  }
  zoomList_.insert(it, ZOOM_DESC{factor, fitsWidth, fitsHeight});
}

void PDFPreviewCtrl::BuildZoomList() {
  zoomList_.clear();
  static const double kFactors[] = {0.01, 0.05, 0.125, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1, 1.25, 1.5, 2, 3, 4, 6, 8};
  for (double f : kFactors) AddZoom(f, false, false);
  // Stays at the smallest factor when the window is too small to give a fitting one.
  zoomIndex_ = 0;
  double fitWidth = 0, fitHeight = 0;
  if (!ComputeFitFactors(fitWidth, fitHeight)) return;
  double chosen;
  // The smaller factor shows the whole page and is the one chosen. For a 600 by 800 page with 540
  // by 560 pixels free, the factors are 0.9 and 0.7: 0.7 fits both ways, while 0.9 fits the width
  // and needs vertical scrolling.
  if (fitWidth <= fitHeight) {
    AddZoom(fitWidth, true, true);
    AddZoom(fitHeight, false, true);
    chosen = fitWidth;
  } else {
    AddZoom(fitWidth, true, false);
    AddZoom(fitHeight, true, true);
    chosen = fitHeight;
  }
  // Searched by value, because inserting the second factor can shift the index of the first.
  for (size_t i = 0; i < zoomList_.size(); ++i) {
    if (zoomList_[i].factor == chosen) {
      zoomIndex_ = static_cast<int>(i);
      break;
    }
  }
}

void PDFPreviewCtrl::UpdateLayout() {
  if (ComputePageSize()) {
    // The list is rebuilt on each call, so a page change or a resize drops the user's zoom and
    // returns to the whole-page fit where one exists.
    BuildZoomList();
    UpdateScrollBars();
  }
  Refresh(false);
}

void PDFPreviewCtrl::UpdateScrollBars() {
  if (!document_.IsOpen() || currentPage_ < 0 || zoomIndex_ < 0 || zoomIndex_ >= static_cast<int>(zoomList_.size()))
    return;
  const ZOOM_DESC& zoom = zoomList_[zoomIndex_];
  // Taken through 16.16 form so that the pixel size is computed with the same rounded factor as
  // DeviceMatrix and the drawing.
  const double scale = FixedToDouble(DoubleToFixed(zoom.factor));
  pagePixels_ = wxSize(PixelsUp(pageWidth_ * scale), PixelsUp(pageHeight_ * scale));
  const wxSize client = GetClientSize();
  layoutSize_ = client;
  // The layout grows beyond the window only when page and margins need it. A factor that fits the
  // width never scrolls sideways, even if rounding up makes the page a pixel too wide.
  if (!zoom.fitsWidth && client.x < pagePixels_.x + 2 * kMargin) layoutSize_.x = pagePixels_.x + 2 * kMargin;
  if (!zoom.fitsHeight && client.y < pagePixels_.y + 2 * kMargin) layoutSize_.y = pagePixels_.y + 2 * kMargin;
  // Centres the page in the layout: a 600-pixel page in a 1000-pixel layout starts at 200.
  pageOffset_ = wxPoint((layoutSize_.x - pagePixels_.x) / 2, (layoutSize_.y - pagePixels_.y) / 2);
  if (hBar_) {
    // The range is kept at 1 or more even when the window has no width yet.
    hBar_->SetScrollbar(0, client.x, std::max(layoutSize_.x, 1), client.x, true);
    hBar_->Enable(layoutSize_.x > client.x);
  }
  if (vBar_) {
    vBar_->SetScrollbar(0, client.y, std::max(layoutSize_.y, 1), client.y, true);
    vBar_->Enable(layoutSize_.y > client.y);
  }
  // Matches the thumb position 0 just given to the bars; each zoom step therefore returns to the
  // top left.
  scrollPos_ = wxPoint(0, 0);
}

void PDFPreviewCtrl::ZoomIn() {
  // Also covers the index -1 of a control without a document.
  if (zoomIndex_ < 0 || zoomIndex_ + 1 >= static_cast<int>(zoomList_.size())) return;
  ++zoomIndex_;
  UpdateScrollBars();
  Refresh(false);
}

void PDFPreviewCtrl::ZoomOut() {
  if (zoomIndex_ <= 0) return;
  --zoomIndex_;
  UpdateScrollBars();
  Refresh(false);
}

bool PDFPreviewCtrl::GetZoomFactor(double& factor) const {
  if (zoomIndex_ < 0 || zoomIndex_ >= static_cast<int>(zoomList_.size())) return false;
  factor = zoomList_[zoomIndex_].factor;
  return true;
}

bool PDFPreviewCtrl::FormatZoom(wxString& text) const {
  double factor;
  if (!GetZoomFactor(factor)) return false;
  // Counts tenths of a percent and cuts off the rest: 0.125 gives 125 and "12.5 %", a third gives
  // 333 and "33.3 %", 1.5 gives 1500 and "150 %".
  const int v = static_cast<int>(factor * 1000);
  if (v % 10 != 0)
    text.Printf("%d.%d %%", v / 10, v % 10);
  else
    text.Printf("%d %%", v / 10);
  return true;
}

// ---- paging ----

bool PDFPreviewCtrl::GoTo(int page) {
  // Going to the page already shown changes nothing, so its zoom and scroll position are kept.
  if (page == currentPage_) return false;
  currentPage_ = page;
  UpdateLayout();
  return true;
}

bool PDFPreviewCtrl::GoToFirstPage() { return GoTo(pageCount_ < 1 ? -1 : 0); }
bool PDFPreviewCtrl::GoToLastPage() { return GoTo(pageCount_ < 1 ? -1 : pageCount_ - 1); }

bool PDFPreviewCtrl::GoToPreviousPage() {
  // Without pages the index is forced to -1, the same value CloseDocument leaves.
  if (pageCount_ < 1) return GoTo(-1);
  if (currentPage_ < 1) return false;
  return GoTo(currentPage_ - 1);
}

bool PDFPreviewCtrl::GoToNextPage() {
  if (pageCount_ < 1) return GoTo(-1);
  // From -1 this test lets the step through, so the first page comes next.
  if (currentPage_ >= pageCount_ - 1) return false;
  return GoTo(currentPage_ + 1);
}

bool PDFPreviewCtrl::GoToPage(int number) {
  if (number < 1 || number > pageCount_) return false;
  return GoTo(number - 1);
}

// ---- scrolling ----

void PDFPreviewCtrl::AttachScrollBars(wxScrollBar* horizontal, wxScrollBar* vertical) {
  // One table serves both binding and unbinding, so a type added here is also removed again.
  static const wxEventTypeTag<wxScrollEvent> kTypes[] = {
      wxEVT_SCROLL_LINEUP,     wxEVT_SCROLL_LINEDOWN,     wxEVT_SCROLL_PAGEUP,
      wxEVT_SCROLL_PAGEDOWN,   wxEVT_SCROLL_THUMBTRACK,   wxEVT_SCROLL_THUMBRELEASE,
      wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_CHANGED};
  // The old bars are released first; attaching the same bar twice would otherwise handle each of
  // its events twice.
  for (wxScrollBar* bar : {hBar_, vBar_})
    if (bar) {
      for (const auto& type : kTypes) bar->Unbind(type, &PDFPreviewCtrl::OnScrollEvent, this);
      bar->Unbind(wxEVT_DESTROY, &PDFPreviewCtrl::OnBarDestroyed, this);
    }
  hBar_ = horizontal;
  vBar_ = vertical;
  for (wxScrollBar* bar : {hBar_, vBar_}) {
    if (!bar) continue;
    // Stays disabled until UpdateScrollBars finds a layout larger than the window.
    bar->Enable(false);
    for (const auto& type : kTypes) bar->Bind(type, &PDFPreviewCtrl::OnScrollEvent, this);
    // The bars belong to the parent and may go before this control.
    bar->Bind(wxEVT_DESTROY, &PDFPreviewCtrl::OnBarDestroyed, this);
  }
}

void PDFPreviewCtrl::OnBarDestroyed(wxWindowDestroyEvent& event) {
  // The pointer is cleared so that later scrolling, layout and the destructor's unbinding skip the
  // bar that is gone.
  if (event.GetEventObject() == hBar_) hBar_ = nullptr;
  if (event.GetEventObject() == vBar_) vBar_ = nullptr;
  event.Skip();
}

void PDFPreviewCtrl::OnScrollEvent(wxScrollEvent& event) {
  const int code = ScrollCodeOf(event.GetEventType());
  if (event.GetEventObject() == hBar_)
    OnHScroll(code, event.GetPosition());
  else if (event.GetEventObject() == vBar_)
    OnVScroll(code, event.GetPosition());
}

int PDFPreviewCtrl::ComputeScrollPos(int code, int thumbPos, int current, int client, int layout) {
  // The furthest position, where the layout's end meets the window's end. With client 300 and
  // layout 1000 it is 700, and a page step is 280: from 560, page down stops at 700, and from 250,
  // page up stops at 0.
  const int max = layout - client;
  switch (code) {
    case previewLineUp: return std::max(current - kLineStep, 0);
    case previewLineDown: return std::min(current + kLineStep, max);
    case previewPageUp: return current < client - kLineStep ? 0 : current - (client - kLineStep);
    case previewPageDown: return std::min(current + (client - kLineStep), max);
    case previewThumbTrack: return thumbPos;
    // Any other code yields -1, which Scroll takes as an order to stay put.
    default: return -1;
  }
}

void PDFPreviewCtrl::Scroll(wxScrollBar* bar, int code, int thumbPos, bool horizontal) {
  if (!bar) return;
  const wxSize client = GetClientSize();
  // Our own position: the toolkit's bar may already have moved by its own step.
  int& pos = horizontal ? scrollPos_.x : scrollPos_.y;
  const int next = ComputeScrollPos(code, thumbPos, pos, horizontal ? client.x : client.y,
                                    horizontal ? layoutSize_.x : layoutSize_.y);
  if (next < 0) {
    // The toolkit may have moved the thumb, so it is put back to the position the page is drawn
    // at.
    bar->SetThumbPosition(pos);
    return;
  }
  pos = next;
  bar->SetThumbPosition(next);
  Refresh(false);
}

void PDFPreviewCtrl::OnHScroll(int code, int thumbPos) { Scroll(hBar_, code, thumbPos, true); }
void PDFPreviewCtrl::OnVScroll(int code, int thumbPos) { Scroll(vBar_, code, thumbPos, false); }

// ---- geometry ----

wxRect PDFPreviewCtrl::PageRect() const {
  // In client pixels; the origin becomes negative once the page is scrolled past the window's
  // edge.
  return wxRect(pageOffset_.x - scrollPos_.x, pageOffset_.y - scrollPos_.y, pagePixels_.x, pagePixels_.y);
}

bool PDFPreviewCtrl::DeviceMatrix(ASFixedMatrix& m) const {
  double factor;
  if (!document_.IsOpen() || currentPage_ < 0 || !GetZoomFactor(factor)) return false;
  const wxRect page = PageRect();
  const ASFixed s = DoubleToFixed(factor);
  const ASFixedMatrix scale{s, 0, 0, s, 0, 0};
  const ASFixedMatrix move{fixedOne, 0, 0, fixedOne, Int16ToFixed(page.x), Int16ToFixed(page.y)};
  // The move comes last: PageRect's offsets are already pixels and must not be scaled by the zoom.
  ASFixedMatrixConcat(&m, &scale, &flipped_);
  ASFixedMatrixConcat(&m, &move, &m);
  return true;
}

wxPoint PDFPreviewCtrl::ToPixels(const ASFixedMatrix& device, const ASFixedPoint& page) {
  ASFixedPoint p;
  ASFixedMatrixTransform(&p, &device, &page);
  // Truncated toward zero, as pixels are counted.
  return wxPoint(p.h / fixedOne, p.v / fixedOne);
}

bool PDFPreviewCtrl::DeviceToPage(const wxPoint& client, ASFixedPoint& page) {
  if (!document_.IsOpen() || currentPage_ < 0 || pagePixels_.x <= 0 || pagePixels_.y <= 0) return false;
  // Adding the scroll position gives layout coordinates, in which pageOffset_ is measured. The
  // right and bottom edges are exclusive, and a point off the page leaves the output untouched.
  const wxPoint p = client + scrollPos_;
  if (p.x < pageOffset_.x || p.y < pageOffset_.y || p.x >= pageOffset_.x + pagePixels_.x ||
      p.y >= pageOffset_.y + pagePixels_.y)
    return false;
  ASFixedMatrix device, inverse;
  if (!DeviceMatrix(device) || !ASFixedMatrixInvert(&inverse, &device)) return false;
  // The unscrolled client point is used here because the matrix already contains the scroll
  // position.
  const ASFixedPoint at{Int16ToFixed(client.x), Int16ToFixed(client.y)};
  ASFixedMatrixTransform(&page, &inverse, &at);
  // Called for each point converted, so a finished selection can report both its corners as well
  // as the click that began it.
  if (pointCallback_) pointCallback_(pointUser_, page.h, page.v);
  return true;
}

bool PDFPreviewCtrl::PageToDevice(const ASFixedPoint& page, wxPoint& client) const {
  ASFixedMatrix device;
  if (!DeviceMatrix(device)) return false;
  client = ToPixels(device, page);
  return true;
}

// ---- drawing ----

void PDFPreviewCtrl::PaintPageContents(wxDC& dc, const wxRect& pageRect) {
  const wxSize clientSize = GetClientSize();
  // A page larger than the window is rendered only where it shows, which bounds the bitmap by the
  // client area.
  const wxRect visible = pageRect.Intersect(wxRect(wxPoint(0, 0), clientSize));
  if (visible.IsEmpty()) return;
  double factor = 1;
  GetZoomFactor(factor);
  factor = FixedToDouble(DoubleToFixed(factor));
  const wxRect slice(visible.GetTopLeft() - pageRect.GetTopLeft(), visible.GetSize());
  // Scrolling changes the slice and so forces a new drawing. A failed result is kept too and is
  // not tried again on a repaint of the same view.
  if (rendered_.page != currentPage_ || rendered_.factor != factor || rendered_.slice != slice) {
    // Only the part in view is drawn; the last one is kept for repaints that change nothing.
    rendered_ = Rendered();
    rendered_.page = currentPage_;
    rendered_.factor = factor;
    rendered_.slice = slice;
    std::vector<uint8_t> rgb;
    rendered_.result = document_.RenderSlice(currentPage_, factor, slice.x, slice.y, slice.width, slice.height, rgb);
    if (rendered_.result == render::DrawResult::ok) {
      wxImage image(slice.width, slice.height, false);
      std::copy(rgb.begin(), rgb.end(), image.GetData());
      rendered_.bitmap = wxBitmap(image);
    }
  }
  switch (rendered_.result) {
    case render::DrawResult::ok:
      dc.DrawBitmap(rendered_.bitmap, visible.GetTopLeft());
      break;
    case render::DrawResult::failed:
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(pageRect);
      break;
    case render::DrawResult::noPage:  // the page area keeps the background
      dc.SetBrush(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(pageRect);
      break;
  }
}

void PDFPreviewCtrl::DrawFrame(wxDC& dc, const wxRect& page) const {
  const wxSize client = GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(kGrey));
  // Grey around the page: four bands instead of a clip region.
  dc.DrawRectangle(0, 0, client.x, std::max(page.y, 0));
  dc.DrawRectangle(0, page.GetBottom() + 1, client.x, std::max(client.y - page.GetBottom() - 1, 0));
  dc.DrawRectangle(0, page.y, std::max(page.x, 0), page.height);
  dc.DrawRectangle(page.GetRight() + 1, page.y, std::max(client.x - page.GetRight() - 1, 0), page.height);
  // The black outline lies just outside the page. For a page at x 10 and 100 wide, it uses columns
  // 9 and 110, and the shadow below takes 111 and 112.
  const wxRect grown = wxRect(page).Inflate(1);
  const int right = grown.x + grown.width, bottom = grown.y + grown.height;
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(grown);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(right, grown.y + 4, 2, bottom - (grown.y + 4));
  dc.DrawRectangle(grown.x + 4, bottom, right + 2 - (grown.x + 4), 2);
}

void PDFPreviewCtrl::DrawHighlight(wxMemoryDC& dc, wxBitmap& canvas, const ASFixedMatrix& device) const {
  const wxPoint c1 = ToPixels(device, highlight1_), c2 = ToPixels(device, highlight2_);
  const int x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
  const wxRect client(wxPoint(0, 0), GetClientSize());
  // The corners may come in any order, so the rectangle is built from their minima and maxima and
  // then cut to the window.
  const wxRect area = wxRect(wxPoint(std::min(x1, x2), std::min(y1, y2)), wxPoint(std::max(x1, x2), std::max(y1, y2)))
                          .Intersect(client);
  if (!area.IsEmpty()) {
    // Inverted by hand: the cairo-backed device contexts have no raster operations.
    dc.SelectObject(wxNullBitmap);
    wxImage part = canvas.GetSubBitmap(area).ConvertToImage();
    unsigned char* px = part.GetData();
    // Three bytes per pixel, each replaced by its complement: 200 becomes 55.
    for (size_t i = 0, n = static_cast<size_t>(area.width) * area.height * 3; i < n; ++i) px[i] = 255 - px[i];
    dc.SelectObject(canvas);
    dc.DrawBitmap(wxBitmap(part), area.GetTopLeft());
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxRED_BRUSH);
  // A 5 by 5 mark centred on the first corner: at (50, 40) it covers 48 to 52 and 38 to 42. It
  // does not depend on the inverted area being in view.
  dc.DrawRectangle(x1 - 2, y1 - 2, 5, 5);
}

wxBitmap PDFPreviewCtrl::RenderClient() {
  const wxSize client = GetClientSize();
  // A bitmap needs at least one pixel each way, while the window may still have no size.
  wxBitmap canvas(std::max(client.x, 1), std::max(client.y, 1), 24);
  wxMemoryDC dc(canvas);
  ASFixedMatrix device;
  // With nothing to place, the area is plain grey, and the page, frame and highlight are skipped.
  if (!document_.IsOpen() || currentPage_ < 0 || pagePixels_.x <= 0 || pagePixels_.y <= 0 || !DeviceMatrix(device)) {
    dc.SetBackground(wxBrush(kGrey));
    dc.Clear();
  } else {
    const wxRect page = PageRect();
    if (drawContents_) {
      PaintPageContents(dc, page);
    } else {
      // With contents switched off, a flat colour marks where the page lies.
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(kLightRed));
      dc.DrawRectangle(page);
    }
    DrawFrame(dc, page);
    if (highlightOn_) DrawHighlight(dc, canvas, device);
  }
  // Drawn last, so the selection frame lies over page, border and highlight.
  if (tracker_) tracker_->Draw(dc);
  dc.SelectObject(wxNullBitmap);
  return canvas;
}

void PDFPreviewCtrl::DrawPage(wxDC& dc, const wxRect* update) {
  dc.DrawBitmap(RenderClient(), 0, 0);
}

void PDFPreviewCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DrawPage(dc, nullptr);
}

void PDFPreviewCtrl::OnSize(wxSizeEvent& event) {
  UpdateLayout();
  event.Skip();
}

// ---- highlight, selection ----

void PDFPreviewCtrl::SetHighlightRect(bool on, const ASFixedPoint& corner1, const ASFixedPoint& corner2) {
  highlightOn_ = on;
  highlight1_ = corner1;
  highlight2_ = corner2;
  // The full layout runs, so a new highlight also resets zoom and scroll position.
  UpdateLayout();
}

void PDFPreviewCtrl::SetDrawContents(bool on) {
  drawContents_ = on;
  UpdateLayout();
}

void PDFPreviewCtrl::EnableSelection(bool on) { selectionMode_ = on; }

bool PDFPreviewCtrl::GetSelection(ASFixedPoint& corner1, ASFixedPoint& corner2) const {
  // The output corners are left untouched when there is no valid selection.
  if (!selectionValid_) return false;
  corner1 = selection1_;
  corner2 = selection2_;
  return true;
}

bool PDFPreviewCtrl::ConvertTrackerCorners() {
  // The corners go through DeviceToPage, as clicks do.
  const bool first = DeviceToPage(wxPoint(tracker_->Left(), tracker_->Top()), selection1_);
  // Converted even when the first corner failed, so neither call is skipped; the selection counts
  // only if both corners lie on the page.
  const bool second = DeviceToPage(wxPoint(tracker_->Right(), tracker_->Bottom()), selection2_);
  return first && second;
}

void PDFPreviewCtrl::OnLeftDown(wxMouseEvent& event) {
  const wxPoint pt = event.GetPosition();
  // Recorded with or without selection mode; a click off the page keeps the previous point.
  DeviceToPage(pt, lastClick_);
  event.Skip();
  if (!selectionMode_) return;
  bool tracking;
  // A press on the existing frame moves or resizes it, and a press elsewhere replaces it with a
  // new rubber band.
  if (tracker_ && tracker_->HitTest(pt) >= 0) {
    tracking = tracker_->Track(this, pt, false, nullptr);
  } else {
    tracker_ = std::make_unique<COrvaneRectTracker>(wxRect(pt, pt),
                                                    COrvaneRectTracker::dottedLine | COrvaneRectTracker::resizeOutside);
    tracking = tracker_->TrackRubberBand(this, pt, true);
  }
  // With the capture, motion and release still arrive when the pointer leaves the window.
  if (tracking && !HasCapture()) CaptureMouse();
}

void PDFPreviewCtrl::OnMotion(wxMouseEvent& event) {
  if (tracker_ && tracker_->IsTracking()) {
    tracker_->TrackMotion(event.GetPosition());
    Refresh(false);
  }
  event.Skip();
}

void PDFPreviewCtrl::OnLeftUp(wxMouseEvent& event) {
  // Releasing a capture that is not held is an error, hence the test.
  if (HasCapture()) ReleaseMouse();
  if (tracker_ && tracker_->IsTracking()) {
    // When EndTrack returns false, the earlier selection and its validity stand.
    if (tracker_->EndTrack(event.GetPosition())) {
      selectionValid_ = ConvertTrackerCorners();
    }
    Refresh(true);
  }
  event.Skip();
}

void PDFPreviewCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The capture is already gone, so it is not released here. Tracking ends at the pointer's
  // position, taken from screen to window coordinates, and the stored selection is not updated.
  if (tracker_ && tracker_->IsTracking()) tracker_->EndTrack(wxGetMousePosition() - GetScreenPosition());
  Refresh(false);
}

void PDFPreviewCtrl::OnSetCursor(wxSetCursorEvent& event) {
  if (!selectionMode_) {
    event.Skip();
    return;
  }
  const wxPoint pt(event.GetX(), event.GetY());
  if (tracker_) {
    const int hit = tracker_->HitTest(pt);
    // Over the frame the cursor shows what a press there would do; elsewhere a cross announces a
    // new selection.
    if (hit >= 0) {
      event.SetCursor(COrvaneRectTracker::HandleCursor(hit));
      return;
    }
  }
  event.SetCursor(wxCursor(wxCURSOR_CROSS));
}
