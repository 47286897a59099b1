#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "COrvaneRectTracker.h"
#include "PdfLibPreviewCtrlWrapper.h"
#include "PDDoc.h"
#include "RenderDocument.h"
#include "UiTestSupport.h"

using uitest::Data;
using uitest::Pump;

namespace {

// A frame with a preview of a known client size and its two scroll bars.
struct PreviewWindow {
  explicit PreviewWindow(wxSize client = wxSize(500, 400)) {
    frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(0, 0), wxSize(client.x + 60, client.y + 80));
    preview = new PdfLibPreviewCtrlWrapper(frame, wxID_ANY, wxPoint(0, 0), client);
    hBar = new wxScrollBar(frame, wxID_ANY, wxPoint(0, client.y), wxSize(client.x, 16), wxSB_HORIZONTAL);
    vBar = new wxScrollBar(frame, wxID_ANY, wxPoint(client.x, 0), wxSize(16, client.y), wxSB_VERTICAL);
    preview->SetScrollBars(hBar, vBar);
    frame->Show();
    Pump();
    preview->SetSize(client);
    Pump();
  }
  ~PreviewWindow() {
    frame->Destroy();
    Pump();
  }
  PdfLibPreviewCtrlWrapper* operator->() const { return preview; }

  wxFrame* frame;
  PdfLibPreviewCtrlWrapper* preview;
  wxScrollBar* hBar;
  wxScrollBar* vBar;
};

std::string Preview(const char* name) { return Data((std::string("preview/") + name).c_str()); }

ASFixedPoint Point(double x, double y) { return ASFixedPoint{DoubleToFixed(x), DoubleToFixed(y)}; }

struct PasswordScript {
  std::u16string answer;
  int calls = 0;
  bool sawError = false;
};

bool ScriptedPassword(std::u16string* password, const char16_t*, void* user) {
  auto* script = static_cast<PasswordScript*>(user);
  ++script->calls;
  if (*password == u"ERROR") {
    script->sawError = true;
    return false;
  }
  *password = script->answer;
  return true;
}

}  // namespace

TEST(PDFPreviewCtrl, ClosedControlReadsNoPageAndFullZoom) {
  PreviewWindow w;
  EXPECT_EQ(w->GetPageCount(), -1);
  EXPECT_EQ(w->GetCurrentPage(), -1);
  EXPECT_EQ(w->GetCurrentPageNumber(), 0);
  EXPECT_EQ(w->GetZoomPercent(), 100);
  wxString text;
  EXPECT_FALSE(w->FormatZoom(text));
  EXPECT_FALSE(w->GoToNextPage());
  // Grey, nothing else.
  const wxImage shot = w->RenderClient().ConvertToImage();
  EXPECT_EQ(shot.GetRed(250, 200), 128);
  EXPECT_EQ(shot.GetBlue(10, 10), 128);
}

TEST(PDFPreviewCtrl, PagesThroughTheDocument) {
  PreviewWindow w;
  ASSERT_TRUE(w->SetDocument(Preview("pages.pdf")));
  EXPECT_EQ(w->GetPageCount(), 3);
  EXPECT_EQ(w->GetCurrentPage(), 0);
  EXPECT_FALSE(w->GoToPreviousPage());
  EXPECT_FALSE(w->GoToFirstPage());
  EXPECT_TRUE(w->GoToNextPage());
  EXPECT_EQ(w->GetCurrentPageNumber(), 2);
  EXPECT_TRUE(w->GoToLastPage());
  EXPECT_EQ(w->GetCurrentPage(), 2);
  EXPECT_FALSE(w->GoToNextPage());
  EXPECT_FALSE(w->GoToPage(3));  // already shown
  EXPECT_FALSE(w->GoToPage(0));
  EXPECT_FALSE(w->GoToPage(4));
  EXPECT_TRUE(w->GoToPage(2));
  EXPECT_TRUE(w->GoToPreviousPage());
  EXPECT_EQ(w->GetCurrentPage(), 0);
  // The third page is landscape: the page size follows the page.
  w->GoToLastPage();
  EXPECT_GT(w->GetPageSizeInPixels().x, w->GetPageSizeInPixels().y);
  w->CloseDocument();
  EXPECT_EQ(w->GetPageCount(), -1);
  EXPECT_EQ(w->GetCurrentPage(), -1);
}

TEST(PDFPreviewCtrl, ZoomListHoldsTheFixedStepsAndBothFits) {
  PreviewWindow w(wxSize(500, 400));
  ASSERT_TRUE(w->SetDocument(Preview("pages.pdf")));
  // Page 1 is 612 x 792 points; the client less 17 pixels a side is 466 x 366.
  const double fitWidth = 466.0 / 612, fitHeight = 366.0 / 792;
  const auto& list = w->GetZoomList();
  ASSERT_EQ(list.size(), 17u);
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].factor, list[i].factor);
  double factor = 0;
  ASSERT_TRUE(w->GetZoomFactor(factor));
  EXPECT_NEAR(factor, fitHeight, 1e-9);  // the whole page, the smaller fit
  const ZOOM_DESC& chosen = list[w->GetZoomIndex()];
  EXPECT_TRUE(chosen.fitsWidth && chosen.fitsHeight);
  bool sawFitWidth = false;
  for (const ZOOM_DESC& z : list)
    if (std::abs(z.factor - fitWidth) < 1e-9) {
      sawFitWidth = true;
      EXPECT_TRUE(z.fitsWidth);
      EXPECT_FALSE(z.fitsHeight);
    }
  EXPECT_TRUE(sawFitWidth);
  EXPECT_EQ(w->GetLayoutSize(), wxSize(500, 400));
  EXPECT_EQ(w->GetPageSizeInPixels().y, static_cast<int>(std::ceil(792 * fitHeight - 1e-6)));
  EXPECT_FALSE(w.vBar->IsEnabled());

  // Zoom steps walk the list; both ends stop.
  for (int i = 0; i < 30; ++i) w->ZoomOut();
  EXPECT_EQ(w->GetZoomIndex(), 0);
  wxString text;
  ASSERT_TRUE(w->FormatZoom(text));
  EXPECT_EQ(text, "1 %");
  w->ZoomIn();
  w->ZoomIn();
  w->FormatZoom(text);
  EXPECT_EQ(text, "12.5 %");
  for (int i = 0; i < 30; ++i) w->ZoomIn();
  EXPECT_EQ(w->GetZoomIndex(), 16);
  w->FormatZoom(text);
  EXPECT_EQ(text, "800 %");
  EXPECT_EQ(w->GetZoomPercent(), 800);
  // At 800 % the page is larger than the window: margins of 17 and working bars.
  EXPECT_EQ(w->GetLayoutSize(), wxSize(612 * 8 + 34, 792 * 8 + 34));
  EXPECT_EQ(w->GetPageOffset(), wxPoint(17, 17));
  EXPECT_TRUE(w.vBar->IsEnabled());
  EXPECT_TRUE(w.hBar->IsEnabled());
  // Only what the window shows is drawn and kept, however large the page grows.
  w->RenderClient();
  EXPECT_EQ(w->GetRenderedSize(), wxSize(500 - 17, 400 - 17));
  w->OnVScroll(previewPageDown, 0);
  w->OnHScroll(previewPageDown, 0);
  w->RenderClient();
  EXPECT_EQ(w->GetRenderedSize(), wxSize(500, 400));

  // Another page returns to the whole page.
  w->GoToNextPage();
  w->GetZoomFactor(factor);
  EXPECT_NEAR(factor, 366.0 / 842, 1e-9);
}

TEST(PDFPreviewCtrl, FitPageOfExactlyOneKeepsTheFixedStep) {
  // A client of 612 + 34 by 792 + 34 fits page 1 at exactly 1.0 both ways.
  PreviewWindow w(wxSize(646, 826));
  ASSERT_TRUE(w->SetDocument(Preview("pages.pdf")));
  const auto& list = w->GetZoomList();
  ASSERT_EQ(list.size(), 15u);
  const ZOOM_DESC& chosen = list[w->GetZoomIndex()];
  EXPECT_EQ(chosen.factor, 1.0);
  EXPECT_FALSE(chosen.fitsWidth);
  EXPECT_FALSE(chosen.fitsHeight);
  EXPECT_EQ(w->GetZoomPercent(), 100);
}

TEST(PDFPreviewCtrl, ScrollsByLinesPagesAndThumb) {
  PreviewWindow w(wxSize(500, 400));
  ASSERT_TRUE(w->SetDocument(Preview("pages.pdf")));
  while (w->GetZoomList()[w->GetZoomIndex()].factor < 2) w->ZoomIn();  // 200 %: 1224 x 1584 pixels
  const int maxY = 1584 + 34 - 400;
  struct Step {
    int code, thumb, expected;
  } steps[] = {
      {previewLineDown, 0, 20},      {previewLineDown, 0, 40},      {previewLineUp, 0, 20},
      {previewLineUp, 0, 0},         {previewLineUp, 0, 0},         {previewPageDown, 0, 380},
      {previewPageDown, 0, 760},     {previewPageUp, 0, 380},       {previewLineUp, 0, 360},
      {previewPageUp, 0, 0},         {previewThumbTrack, 700, 700}, {previewThumbPosition, 10, 700},
      {previewEndScroll, 0, 700},    {previewPageDown, 0, 1080},    {previewPageDown, 0, maxY},
      {previewLineDown, 0, maxY},
  };
  for (const Step& s : steps) {
    w->OnVScroll(s.code, s.thumb);
    EXPECT_EQ(w->GetScrollPosition().y, s.expected) << "code " << s.code;
    EXPECT_EQ(w.vBar->GetThumbPosition(), s.expected);
  }
  // A page change returns to the top at the whole page.
  w->GoToNextPage();
  EXPECT_EQ(w->GetScrollPosition(), wxPoint(0, 0));
}

TEST(PDFPreviewCtrl, ClicksMapToThePagePointShownUnderThem) {
  // Each page of geometry.pdf carries a black square at (200,100)-(220,120) inside the crop box
  // (100,50)-(500,350); the pages are rotated 0, 90, 180 and 270.
  PreviewWindow w(wxSize(500, 400));
  ASSERT_TRUE(w->SetDocument(Preview("geometry.pdf")));
  struct Hit {
    void* user = nullptr;
    double x = 0, y = 0;
    int calls = 0;
  } heard;
  w->SetPointCallback(
      [](void* user, ASFixed x, ASFixed y) {
        auto* h = static_cast<Hit*>(user);
        h->x = FixedToDouble(x);
        h->y = FixedToDouble(y);
        ++h->calls;
      },
      &heard);
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    w->GoToPage(page);
    for (int zoom = 0; zoom < 3; ++zoom) {
      double factor = 0;
      w->GetZoomFactor(factor);
      w->OnVScroll(previewLineDown, 0);  // a scrolled view, when there is room to scroll
      w->OnHScroll(previewLineDown, 0);
      wxPoint at;
      ASSERT_TRUE(w->PageToDevice(Point(210, 110), at));
      // The picture shows the square there...
      const wxImage shot = w->RenderClient().ConvertToImage();
      EXPECT_TRUE(uitest::IsDark(shot, at.x, at.y)) << "zoom " << factor << " at " << at.x << "," << at.y;
      // ...and a click there is the square's centre.
      wxMouseEvent click(wxEVT_LEFT_DOWN);
      click.SetPosition(at);
      click.SetEventObject(w.preview);
      w->GetEventHandler()->ProcessEvent(click);
      const ASFixedPoint last = w->GetLastClickPoint();
      EXPECT_NEAR(FixedToDouble(last.h), 210, 1.0 / factor + 0.01);
      EXPECT_NEAR(FixedToDouble(last.v), 110, 1.0 / factor + 0.01);
      EXPECT_NEAR(heard.x, 210, 1.0 / factor + 0.01);
      w->ZoomIn();
    }
    // A point outside the crop box is not on the page.
    w->GoToPage(page == 1 ? 2 : 1);
    w->GoToPage(page);
    wxPoint outside;
    ASSERT_TRUE(w->PageToDevice(Point(50, 20), outside));
    ASFixedPoint back;
    EXPECT_FALSE(w->DeviceToPage(outside, back));
  }
}

TEST(PDFPreviewCtrl, HighlightAndSelectionLandOnThePage) {
  PreviewWindow w(wxSize(500, 400));
  ASSERT_TRUE(w->SetDocument(Preview("geometry.pdf")));
  w->GoToPage(2);  // rotated 90
  w->SetHighlightRect(true, Point(150, 200), Point(300, 300));
  wxPoint a, b;
  w->PageToDevice(Point(150, 200), a);
  w->PageToDevice(Point(300, 300), b);
  const wxImage shot = w->RenderClient().ConvertToImage();
  // Inverted white inside the highlight, the red mark at the first corner.
  const wxPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2 + 5);
  EXPECT_TRUE(uitest::IsDark(shot, mid.x, mid.y));
  EXPECT_EQ(shot.GetRed(a.x, a.y), 255);
  EXPECT_EQ(shot.GetGreen(a.x, a.y), 0);

  // A rubber band from one page point to another selects those points.
  w->SetHighlightRect(false, Point(0, 0), Point(0, 0));
  w->EnableSelection(true);
  wxPoint from, to;
  w->PageToDevice(Point(150, 300), from);
  w->PageToDevice(Point(300, 200), to);
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(from);
  w->GetEventHandler()->ProcessEvent(down);
  wxMouseEvent move(wxEVT_MOTION);
  move.SetPosition(to);
  move.SetLeftDown(true);
  w->GetEventHandler()->ProcessEvent(move);
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition(to);
  w->GetEventHandler()->ProcessEvent(up);
  ASFixedPoint c1, c2;
  ASSERT_TRUE(w->GetSelection(c1, c2));
  double factor;
  w->GetZoomFactor(factor);
  const double tolerance = 1.0 / factor + 0.01;
  const double xs[] = {FixedToDouble(c1.h), FixedToDouble(c2.h)};
  const double ys[] = {FixedToDouble(c1.v), FixedToDouble(c2.v)};
  EXPECT_NEAR(std::min(xs[0], xs[1]), 150, tolerance);
  EXPECT_NEAR(std::max(xs[0], xs[1]), 300, tolerance);
  EXPECT_NEAR(std::min(ys[0], ys[1]), 200, tolerance);
  EXPECT_NEAR(std::max(ys[0], ys[1]), 300, tolerance);
  ASSERT_NE(w->GetTracker(), nullptr);
}

TEST(PDFPreviewCtrl, ProtectedDocumentAsksOnceWithTheRightPassword) {
  PreviewWindow w;
  PasswordScript script{u"secret"};
  w->SetPasswordCallback(&ScriptedPassword, &script);
  ASSERT_TRUE(w->OpenDocument(Preview("password.pdf"), 1));
  EXPECT_EQ(script.calls, 1);
  EXPECT_EQ(w->GetPageCount(), 3);
  const wxImage shot = w->RenderClient().ConvertToImage();
  int dark = 0;
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x) dark += uitest::IsDark(shot, x, y);
  EXPECT_GT(dark, 200);  // the page's text is drawn, not only the frame
}

TEST(PDFPreviewCtrl, WrongPasswordsAskThreeTimesThenReportAndFail) {
  PreviewWindow w;
  PasswordScript script{u"wrong"};
  w->SetPasswordCallback(&ScriptedPassword, &script);
  EXPECT_FALSE(w->OpenDocument(Preview("password.pdf"), 1));
  EXPECT_EQ(script.calls, 4);
  EXPECT_TRUE(script.sawError);
  EXPECT_EQ(w->GetPageCount(), -1);
  EXPECT_TRUE(w->GetPath().empty());
  // Without a callback nothing is asked and nothing opens.
  w->SetPasswordCallback(nullptr, nullptr);
  EXPECT_FALSE(w->OpenDocument(Preview("password.pdf"), 1));
}

TEST(PdfLibPreviewCtrlWrapper, FallsBackToThePlaceholderAndRemembersThePath) {
  PreviewWindow w;
  const wxString missing = Preview("no-such-file.pdf");
  EXPECT_FALSE(w->LoadDocument(missing));
  EXPECT_TRUE(w->IsShowingPlaceholder());
  EXPECT_TRUE(w->GetPlaceholderPath().EndsWith("/Default.pdf"));
  EXPECT_FALSE(w->SetDocument(missing));
  EXPECT_TRUE(w->IsShowing(missing));  // the failed path is kept
  EXPECT_FALSE(w->IsShowing(Preview("NO-SUCH-FILE.pdf")));
  EXPECT_TRUE(w->LoadDocument(Preview("pages.pdf")));
  EXPECT_EQ(w->GetCurrentPageNumber(), 1);
  // Too long a path is refused.
  EXPECT_FALSE(w->OpenDocument(wxString('a', PDFPreviewCtrl::kMaxPath), 1));
  w->ShowAll(false);
  EXPECT_FALSE(w.hBar->IsShown());
  EXPECT_FALSE(w->IsShown());
}

namespace {

// Writes the preview of a document's first page into build/NAME and counts what the page shows.
void Screenshot(const std::string& document, const char* name, int& white, int& ink, int& pagePixels) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  PreviewWindow w(wxSize(640, 800));
  ASSERT_TRUE(w->SetDocument(document)) << document;
  const wxImage shot = w->RenderClient().ConvertToImage();
  const std::filesystem::path out = std::filesystem::path(VOZIVO_BIN_DIR).parent_path() / name;
  ASSERT_TRUE(shot.SaveFile(out.string(), wxBITMAP_TYPE_PNG));
  const wxPoint offset = w->GetPageOffset();
  const wxSize page = w->GetPageSizeInPixels();
  white = ink = 0;
  pagePixels = page.x * page.y;
  for (int y = offset.y; y < offset.y + page.y; ++y)
    for (int x = offset.x; x < offset.x + page.x; ++x) {
      const int v = shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y);
      if (v == 3 * 255) ++white;
      if (v < 3 * 200) ++ink;
    }
}

}  // namespace

TEST(PDFPreviewCtrl, ScreenshotShowsTheRenderedPage) {
  // scripts/screenshots/preview.sh names a document of its own choice.
  const char* chosen = std::getenv("VOZIVO_SCREENSHOT_PDF");
  struct Shot {
    std::string document;
    const char* name;
  } shots[] = {{std::string(VOZIVO_BIN_DIR) + "/Default.pdf", "preview-placeholder.png"},
               {chosen && *chosen ? chosen : Preview("pages.pdf"), "preview-document.png"}};
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.document);
    int white = 0, ink = 0, page = 0;
    Screenshot(s.document, s.name, white, ink, page);
    EXPECT_GT(white, page / 4);  // paper, not a grey or black area
    EXPECT_GT(ink, 300);         // and something drawn on it
  }
}

TEST(COrvaneRectTracker, HitTestFindsHandlesSidesAndBody) {
  // Rectangle (100,100)-(200,160), handles of 8 outside it.
  COrvaneRectTracker tracker(wxRect(100, 100, 100, 60),
                             COrvaneRectTracker::dottedLine | COrvaneRectTracker::resizeOutside);
  struct Case {
    wxPoint pt;
    int hit;
  } cases[] = {{{95, 95}, 0},   {{204, 95}, 1},  {{204, 164}, 2}, {{95, 164}, 3}, {{150, 98}, 4},
               {{202, 130}, 5}, {{150, 162}, 6}, {{97, 130}, 7},  {{150, 130}, 8}, {{300, 300}, -1},
               {{150, 80}, -1}};
  for (const Case& c : cases) EXPECT_EQ(tracker.HitTest(c.pt), c.hit) << c.pt.x << "," << c.pt.y;
  // Dragging the bottom-right handle resizes; without inversion it stops at the opposite edge.
  ASSERT_TRUE(tracker.Track(nullptr, wxPoint(204, 164), false, nullptr));
  EXPECT_TRUE(tracker.EndTrack(wxPoint(224, 184)));
  EXPECT_EQ(tracker.GetRect(), wxRect(100, 100, 120, 80));
  ASSERT_TRUE(tracker.Track(nullptr, wxPoint(224, 184), false, nullptr));
  tracker.EndTrack(wxPoint(50, 50));
  EXPECT_EQ(tracker.GetRect(), wxRect(100, 100, 0, 0));
  // A rubber band that does not move selects nothing.
  EXPECT_TRUE(tracker.TrackRubberBand(nullptr, wxPoint(10, 10), true));
  EXPECT_FALSE(tracker.EndTrack(wxPoint(10, 10)));
}

#include "../tasks/UiAnswers.h"
#include "PasswordCache.h"

TEST(PdfLibPreviewCtrlWrapper, AsksForThePasswordOnceAndRemembersIt) {
  ClearPasswordCache();
  PreviewWindow w;
  UiAnswers user({"wrong", "secret"});
  ASSERT_TRUE(w->LoadDocument(Preview("password.pdf")));
  EXPECT_EQ(user.prompts.size(), 2u);  // one refusal, then the right one
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(w->GetPageCount(), 3);
  EXPECT_TRUE(w->IsShowing(Preview("password.pdf")));
  // The password that opened the preview is cached: showing the file again asks nobody.
  w->ShowPlaceholder();
  ASSERT_TRUE(w->LoadDocument(Preview("password.pdf")));
  EXPECT_EQ(user.prompts.size(), 2u);
  ClearPasswordCache();
}

TEST(PDFPreviewCtrl, ReadsAShownFileOnce) {
  // Page count, sizes and rotation come from the document that draws the pages: nothing else reads
  // the file, neither on opening nor on paging.
  PreviewWindow w;
  auto reads = [] { return PDDocFileReadCount() + render::PdfRenderDoc::LoadCount(); };
  int64_t before = reads();
  ASSERT_TRUE(w->SetDocument(Preview("geometry.pdf")));
  for (int page = 1; page <= 4; ++page) {
    w->GoToPage(page);
    w->RenderClient();
  }
  EXPECT_EQ(reads() - before, 1);

  // A protected file: read without a password, then once with the password given.
  PasswordScript script{u"secret"};
  w->SetPasswordCallback(&ScriptedPassword, &script);
  before = reads();
  ASSERT_TRUE(w->OpenDocument(Preview("password.pdf"), 1));
  w->RenderClient();
  EXPECT_EQ(reads() - before, 2);
}
