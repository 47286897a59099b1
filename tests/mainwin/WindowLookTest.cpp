// What the user sees of the main window: the tool buttons and the pointer while a run goes, the
// hover look after a modal window, the page counter, and the caption of message boxes. Pixels are
// read back from the display by ImageMagick, the pointer is moved by the X server's test
// extension, and the boxes are found among the toolkit's native windows.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../support/PdfFixtures.h"
#include "HeldRun.h"
#include "MainWindowDriver.h"
#include "PdfLibPreviewCtrlWrapper.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PngButton.h"

namespace {

using namespace mainwin;

#define NEED_TOOLKIT() \
  if (wxTheApp == nullptr) GTEST_SKIP() << "needs a display (run the tests under xvfb-run)"

std::u16string U(const std::string& text) { return utf8to16(std::string_view(text)); }

// ---- pixels ----

// The display's pixels in a rectangle of the screen, as ImageMagick reads them.
wxImage GrabScreen(const wxRect& rect) {
  fixtures::TempFolder folder;
  const std::string path = folder / "screen.ppm";
  const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                              std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                              std::to_string(rect.y) + " +repage -depth 8 " + fixtures::Quote(path);
  std::string output;
  if (fixtures::Run(command, &output) != 0) return wxImage();
  // PPM: "P6", width, height, 255, then the samples.
  const std::string bytes = fixtures::ReadBytes(path);
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 || maxValue != 255)
    return wxImage();
  const size_t start = static_cast<size_t>(consumed) + 1;
  const size_t size = static_cast<size_t>(width) * height * 3;
  if (width != rect.width || height != rect.height || bytes.size() < start + size) return wxImage();
  wxImage image(width, height);
  std::memcpy(image.GetData(), bytes.data() + start, size);
  return image;
}

// Mean difference per sample of two pictures of one size (255 when they cannot be compared).
double Distance(const wxImage& a, const wxImage& b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return 255;
  const size_t samples = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
  double sum = 0;
  for (size_t i = 0; i < samples; ++i) sum += std::abs(int(a.GetData()[i]) - int(b.GetData()[i]));
  return sum / static_cast<double>(samples);
}

// A button's face as the user may see it: which of its pictures the screen shows.
struct Face {
  int id = 0;
  wxRect screen;
  wxImage disabled, normal, hover, background;
};

std::vector<Face> ToolButtonFaces(COrvanePdfConverterDlg& main) {
  std::vector<Face> faces;
  const wxImage background = main.GetBackground(2).ConvertToImage();
  for (int id : COrvanePdfConverterDlg::kToolCommands) {
    auto* button = dynamic_cast<CPngButton*>(Control(&main, id));
    if (!button) throw ScriptFailure("tool button " + std::to_string(id) + " is no image button");
    Face face;
    face.id = id;
    face.screen = button->GetScreenRect();
    auto picture = [&](CPngButton::ImageSet set) {
      const wxBitmap& bitmap = button->GetImage(set, 2);
      return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    };
    face.disabled = picture(CPngButton::kDisabled);
    face.normal = picture(CPngButton::kNormal);
    face.hover = picture(CPngButton::kHover);
    face.background = background.GetSubImage(button->GetRect());
    faces.push_back(face);
  }
  return faces;
}

// Waits until the screen shows every face's chosen picture nearer than any other it could show;
// returns the faces that never did.
std::vector<int> WaitForFacesOnScreen(const std::vector<Face>& faces, wxImage Face::*expected) {
  std::vector<int> wrong;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  do {
    wrong.clear();
    for (const Face& face : faces) {
      const wxImage shown = GrabScreen(face.screen);
      const double distance = Distance(shown, face.*expected);
      for (const wxImage* other : {&face.disabled, &face.normal, &face.hover, &face.background}) {
        if (other == &(face.*expected) || !other->IsOk() || Distance(*other, face.*expected) < 1) continue;
        if (Distance(shown, *other) <= distance) {
          wrong.push_back(face.id);
          break;
        }
      }
    }
    if (wrong.empty()) break;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return wrong;
}

// The pointer where no button of the main window is: the screen's bottom right corner, below
// the window that the tests put at the top left.
wxPoint AwayFromTheWindow() {
  const wxSize screen = wxGetDisplaySize();
  return wxPoint(screen.x - 2, screen.y - 2);
}

void MovePointer(Script& s, wxPoint to) {
  s.Call([to] {
    wxUIActionSimulator pointer;
    pointer.MouseMove(to);
  });
}

// Without a window manager the keyboard goes to the window under the pointer: the pointer is put
// back where it was, so that tests after these find it as they expect.
class PointerRestored {
 public:
  explicit PointerRestored(Script& s) : s_(s), start_(s.Call([] { return wxGetMousePosition(); })) {}
  ~PointerRestored() {
    try {
      MovePointer(s_, start_);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }

 private:
  Script& s_;
  wxPoint start_;
};

// The main window at the screen's top left corner, whole on the smallest virtual display.
void PutMainWindowTopLeft(Script& s) {
  s.Call([&] {
    s.Main().Move(0, 0);
    s.Main().Raise();
  });
  s.WaitFor("the window at the top left", [&] { return s.Main().GetScreenPosition() == wxPoint(0, 0); });
}

// While a run goes, the tool buttons show their disabled faces (they used to vanish) and the
// pointer shows that work goes on; afterwards both are as before.
TEST(MainWindowLook, ToolButtonsShowTheirDisabledFaceAndThePointerTheRun) {
  NEED_TOOLKIT();
  HeldRun run;
  RunMainWindow([&](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    PointerRestored restored(s);
    PutMainWindowTopLeft(s);
    MovePointer(s, AwayFromTheWindow());
    EXPECT_FALSE(s.Call([&] { return main.GetCursor().IsOk(); })) << "a busy pointer before any run";
    run.Start(s);
    const std::vector<Face> faces = s.Call([&] { return ToolButtonFaces(main); });
    for (const Face& face : faces) {
      SCOPED_TRACE(face.id);
      ASSERT_TRUE(face.disabled.IsOk()) << "no disabled face";
      EXPECT_GT(Distance(face.disabled, face.normal), 3) << "the disabled face looks enabled";
      EXPECT_GT(Distance(face.disabled, face.background), 3) << "the disabled face is the bare background";
    }
    EXPECT_EQ(WaitForFacesOnScreen(faces, &Face::disabled), std::vector<int>{});
    EXPECT_TRUE(s.Call([&] { return main.GetCursor().IsOk(); })) << "nothing shows that the run goes on";

    run.Finish(s);
    EXPECT_FALSE(s.Call([&] { return main.GetCursor().IsOk(); })) << "the busy pointer stays after the run";
    EXPECT_EQ(WaitForFacesOnScreen(faces, &Face::normal), std::vector<int>{});
  });
}

// The pointer over a tool button when its dialog opens, gone when the dialog closes: the button
// drops its hover look (it used to keep it, several buttons at once).
TEST(MainWindowLook, HoverLookEndsWhenThePointerLeftDuringAModalWindow) {
  NEED_TOOLKIT();
  RunMainWindow([&](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    PointerRestored restored(s);
    PutMainWindowTopLeft(s);
    for (int id : {int(COrvanePdfConverterDlg::kMergeDocuments), int(COrvanePdfConverterDlg::kExtractPages)}) {
      SCOPED_TRACE(id);
      auto* button = s.Call([&] { return dynamic_cast<CHoverButton*>(Control(&main, id)); });
      ASSERT_NE(button, nullptr);
      MovePointer(s, s.Call([&] { return button->GetScreenRect().GetPosition() + wxPoint(20, 20); }));
      s.WaitFor("the hover look", [&] { return button->IsHover(); });
      s.ClickMain(id);
      auto* dialog = s.WaitForModal<CPdfToolsBaseDialog>("the tool dialog");
      MovePointer(s, AwayFromTheWindow());
      s.Post([dialog] { Click(dialog, wxID_CANCEL); });
      s.WaitFor("the dialog to close", [] { return FindModal<CPdfToolsBaseDialog>() == nullptr; });
      s.WaitFor("the hover look to end", [&] { return !button->IsHover(); });
    }
    // Disabling a button under the pointer ends its look too.
    auto* merge = s.Call([&] { return dynamic_cast<CHoverButton*>(Control(&main, COrvanePdfConverterDlg::kMergeDocuments)); });
    MovePointer(s, s.Call([&] { return merge->GetScreenRect().GetPosition() + wxPoint(20, 20); }));
    s.WaitFor("the hover look", [&] { return merge->IsHover(); });
    EXPECT_FALSE(s.Call([&] {
      main.SetTaskRunning(true);
      const bool hover = merge->IsHover();
      main.SetTaskRunning(false);
      return hover;
    }));
  });
}

// The counter as the screen shows it: where its ink begins and ends inside the label (-1 without
// ink). Ink in the label's first or last column is a glyph cut by the label's edge.
struct PaintedText {
  int first = -1, last = -1, width = 0;
};

PaintedText PaintedCounter(wxWindow* label) {
  const wxRect rect = label->GetScreenRect();
  const wxImage shown = GrabScreen(rect);
  PaintedText text;
  text.width = rect.width;
  if (!shown.IsOk()) return text;
  for (int x = 0; x < shown.GetWidth(); ++x)
    for (int y = 0; y < shown.GetHeight(); ++y)
      if (shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y) < 3 * 150) {
        if (text.first < 0) text.first = x;
        text.last = x;
        break;
      }
  return text;
}

// The page counter shows long counts whole, centred where the skin draws its field and clear of
// the paging buttons beside it (the field holds "5100/510" of 5100 pages in some fonts). A count
// wider than the room between the buttons is drawn smaller, still whole.
TEST(MainWindowLook, PageCounterShowsLongCountsWhole) {
  NEED_TOOLKIT();
  fixtures::TempFolder folder;
  for (int pages : {5100, 10200}) {
    fixtures::PdfOptions options;
    options.pages = pages;
    fixtures::WritePdf(folder / (std::to_string(pages) + ".pdf"), options);
  }
  RunMainWindow([&](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    s.WaitFor("the placeholder in the preview", [&] { return main.GetPreview()->GetPageCount() > 0; });
    const wxRect field = s.Call([&] { return Control(&main, skin::kPageLabel)->GetRect(); });
    auto expectPaintedWhole = [&](const wxString& count) {
      PaintedText painted;
      // Waits for the toolkit to move and paint the label; a cut count never shows whole.
      try {
        s.WaitFor("the count painted whole", [&] {
          wxWindow* label = Control(&main, skin::kPageLabel);
          if (label->GetLabel() != count) return false;
          painted = PaintedCounter(label);
          return painted.first > 0 && painted.last < painted.width - 1 &&
                 painted.last - painted.first + 1 >= painted.width * 3 / 4;
        });
      } catch (const std::exception&) {
        ADD_FAILURE() << count << " painted from column " << painted.first << " to " << painted.last << " of "
                      << painted.width;
      }
    };
    for (int pages : {5100, 10200}) {
      SCOPED_TRACE(pages);
      s.Call([&] {
        ASSERT_TRUE(main.GetPreview()->LoadDocument(ToWx(U(folder / (std::to_string(pages) + ".pdf")))));
        Click(&main, COrvanePdfConverterDlg::kLastPage);
        wxWindow* label = Control(&main, skin::kPageLabel);
        ASSERT_EQ(label->GetLabel(), wxString::Format("%d/%d", pages, pages));
        EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x) << "the count is cut";
        EXPECT_LE(std::abs(label->GetRect().x + label->GetRect().width / 2 - (field.x + field.width / 2)), 1);
        for (int neighbour : {COrvanePdfConverterDlg::kPreviousPage, COrvanePdfConverterDlg::kNextPage})
          EXPECT_FALSE(label->GetRect().Intersects(Control(&main, neighbour)->GetRect())) << neighbour;
      });
      expectPaintedWhole(wxString::Format("%d/%d", pages, pages));
    }
    // Counts wider than the room between the buttons.
    for (const char* count : {"123456/123456", "1234567/1234567"}) {
      SCOPED_TRACE(count);
      s.Call([&] {
        wxWindow* label = Control(&main, skin::kPageLabel);
        label->SetLabel(count);
        main.FitLabelToText(skin::kPageLabel);
        for (int neighbour : {COrvanePdfConverterDlg::kPreviousPage, COrvanePdfConverterDlg::kNextPage})
          EXPECT_FALSE(label->GetRect().Intersects(Control(&main, neighbour)->GetRect())) << neighbour;
      });
      expectPaintedWhole(count);
    }
    // A short count gives the field back its own width.
    s.Call([&] {
      main.GetPreview()->ShowPlaceholder();
      main.UpdatePreviewLabels();
      EXPECT_EQ(Control(&main, skin::kPageLabel)->GetRect(), field);
    });
  });
}

// ---- the toolkit's native windows, whoever made them ----

struct NativeWindows {
  using ListFn = void* (*)();
  using TitleFn = const char* (*)(void*);
  using BoolFn = int (*)(void*);
  using IntFn = int (*)(void*);
  using TypeFn = unsigned long (*)();
  using IsAFn = int (*)(void*, unsigned long);
  using ResponseFn = void (*)(void*, int);
  struct List {
    void* data;
    List* next;
    List* prev;
  };
  ListFn list = Find<ListFn>("gtk_window_list_toplevels");
  TitleFn title = Find<TitleFn>("gtk_window_get_title");
  BoolFn visible = Find<BoolFn>("gtk_widget_get_visible");
  BoolFn modal = Find<BoolFn>("gtk_window_get_modal");
  IntFn width = Find<IntFn>("gtk_widget_get_allocated_width");
  TypeFn dialogType = Find<TypeFn>("gtk_dialog_get_type");
  IsAFn isA = Find<IsAFn>("g_type_check_instance_is_a");
  ResponseFn response = Find<ResponseFn>("gtk_dialog_response");
  using FreeFn = void (*)(void*);
  FreeFn freeList = Find<FreeFn>("g_list_free");

  template <typename F>
  static F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  bool Ok() const { return list && title && visible && modal && width && dialogType && isA && response && freeList; }

  // The shown modal window with this title other than `except`, or null.
  void* FindModal(const std::string& wanted, void* except) const {
    void* found = nullptr;
    void* head = list();
    for (auto* node = static_cast<List*>(head); node; node = node->next) {
      const char* text = title(node->data);
      if (node->data != except && visible(node->data) && modal(node->data) && text && wanted == text) found = node->data;
    }
    freeList(head);
    return found;
  }
  // Closes a box: the toolkit's own by ending its modal run, a native one by its response.
  void Close(void* window) const {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(top);
      if (dialog && dialog->GetHandle() == window && dialog->IsModal()) {
        dialog->EndModal(wxID_OK);
        return;
      }
    }
    if (isA(window, dialogType())) response(window, -5 /* OK */);
  }
};

// The caption "Vozivo ZAR Odizu" stays whole over a short text: the box is wider than the caption
// in a bold face of the desktop's font, with room left for the title bar's buttons.
TEST(MainWindowLook, MessageBoxesLeaveRoomForTheirCaption) {
  NEED_TOOLKIT();
  const NativeWindows native;
  ASSERT_TRUE(native.Ok());
  RunMainWindow([&](Script& s) {
    COrvanePdfConverterDlg& main = s.Main();
    const int needed = s.Call([&] {
      wxClientDC dc(&main);
      dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
      return dc.GetTextExtent("Vozivo ZAR Odizu").x + 80;
    });
    s.Call([] { SetMessageBoxPresenter(nullptr); });
    for (const char16_t* text : {u"Failed.", u"Do you really want to quit?"}) {
      SCOPED_TRACE(utf16to8(text));
      s.PostToMain([text] { ShowMessageBoxOnUiThread(text, kMbOk); });
      int width = 0;
      s.WaitFor("the box", [&] {
        void* box = native.FindModal("Vozivo ZAR Odizu", main.GetHandle());
        if (!box || native.width(box) <= 1) return false;
        width = native.width(box);
        native.Close(box);
        return true;
      });
      EXPECT_GE(width, needed) << "the caption is cut";
      s.WaitForMainWindow();
    }
    s.Call([] { SetMessageBoxPresenter(&PresentBox); });
  });
}

}  // namespace
