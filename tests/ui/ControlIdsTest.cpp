// Every dialog carries the controls the task and the tests address by id, each exactly once,
// and its own caption, title and OK label.
#include <functional>
#include <map>
#include <memory>

#include <wx/button.h>
#include <wx/stattext.h>

#include "DialogTestSupport.h"
#include "PdfToolsDelete.h"
#include "PdfToolsExtract.h"
#include "PdfToolsInsert.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PdfToolsSplit.h"

namespace {

// Walks the window tree below the given window, which is not counted itself. The bounds leave out
// the toolkit's automatic ids, which are negative, and its standard ones such as wxID_OK, which
// lie above 1000; those may well occur more than once.
void CountIds(wxWindow* window, std::map<int, int>& counts) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->GetId() > 0 && child->GetId() < 1000) ++counts[child->GetId()];
    CountIds(child, counts);
  }
}

class ControlIds : public DialogTest {};

TEST_F(ControlIds, EachDialogHasItsControlsOnce) {
  // Groups of ids that several dialogs share. Each case below joins the groups its dialog is built
  // from and adds the ids of its own, so a control added to a shared group has to appear in every
  // dialog listed with it.
  const std::vector<int> header = {300, 301, 302};
  const std::vector<int> preview = {123, 205, 206, 130, 132, 135, 138, 147, 140, 155, 151};
  const std::vector<int> preview2 = {193, 208, 215, 182, 183, 185, 187, 191, 189, 157, 153};
  const std::vector<int> security = {209, 210, 294};
  const std::vector<int> open = {116, 295, 105, 296, 107};
  const std::vector<int> permissions = {117, 234, 267, 145, 150, 154, 158, 297, 111, 298, 120};
  // The dialog is made by a function so that each case gets a fresh one, created only when its
  // turn comes and destroyed before the next.
  struct Case {
    std::function<CPdfToolsBaseDialog*()> make;
    const char* caption;
    const char* title;
    const char* ok;
    std::vector<std::vector<int>> ids;
    std::vector<int> absent;
  };
  const Case cases[] = {
      {[] { return new CPdfToolsMerge(); }, "Merge PDF", "Merge PDF", "Merge", {header, preview, {268, 280, 273, 276, 279}},
       {193, 209, 210}},
      {[] { return new CPdfToolsInsert(); }, "Insert PDF", "Insert Pages", "Insert",
       {header, preview, preview2, {210, 209, 112, 121, 291, 139, 292, 143, 211, 212, 125, 134, 213, 137, 148, 265}},
       {}},
      {[] { return new CPdfToolsSplit(); }, "Split PDF", "Split PDF", "Split",
       {header, preview, {209, 210, 108, 114, 122, 126, 128, 141, 148, 288, 290, 293, 266, 211, 212}}, {193}},
      {[] { return new CPdfToolsExtract(); }, "Extract PDF", "Extract PDF", "Extract",
       {header, preview, {209, 210, 121, 113, 129, 139, 131, 143, 289, 288}}, {193}},
      {[] { return new CPdfToolsDelete(); }, "Remove Pages from PDF", "Remove Pages", "Remove",
       {header, preview, {209, 210, 288, 265}}, {193}},
      {[] { return new CPdfToolsPasswords(); }, "Set Password", "Set Password", "Set Password",
       {header, security, open, permissions}, {123, 193, 130}},
      {[] { return new CPdfToolsPermissions(); }, "Set Permissions", "Set Permissions", "Set Permissions",
       {header, security, permissions}, {123, 116, 105}},
      {[] { return new CPdfToolsEncrypt(); }, "Encrypt PDF", "Encrypt PDF", "Encrypt PDF", {header, security, open},
       {123, 117, 111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::unique_ptr<CPdfToolsBaseDialog> dialog(c.make());
    Open(*dialog);
    EXPECT_EQ(dialog->GetTitle(), c.caption);
    EXPECT_EQ(dialog->FindWindow(IDC_TOOL_TITLE)->GetLabel(), c.title);
    EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetLabel(), c.ok);
    std::map<int, int> counts;
    CountIds(dialog.get(), counts);
    // Covers every id found, including those in none of the lists. It runs before the lookups
    // below because operator[] adds a zero entry for a missing id, which this loop would report as
    // well.
    for (const auto& [id, count] : counts) EXPECT_EQ(count, 1) << "id " << id;
    for (const auto& group : c.ids) {
      for (int id : group) EXPECT_EQ(counts[id], 1) << "missing id " << id;
    }
    // Uses count() because it looks an id up without adding it to the map.
    for (int id : c.absent) EXPECT_EQ(counts.count(id), 0u) << "unexpected id " << id;
  }
}

TEST_F(ControlIds, PageLabelReadsTheShownDocument) {
  std::u16string pdf = MakePdf("four.pdf", 4);
  CPdfToolsDelete dialog;
  Open(dialog);
  auto label = [&](int id) { return dialog.FindWindow(id)->GetLabel(); };
  // Setting the path is enough to load the document into the preview; the labels are read right
  // after it, with no event loop in between.
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  EXPECT_EQ(label(IDC_PREVIEW_PAGE_LABEL), "1/4");
  EXPECT_EQ(label(IDC_PREVIEW_ZOOM_LABEL), wxString::Format("%d%%", dialog.GetPreview(0)->GetZoomPercent()));
  // The click is a hand-made button event sent to the button's own window, from where command
  // events travel up to the dialog.
  wxCommandEvent zoomIn(wxEVT_BUTTON, IDC_PREVIEW_ZOOM_IN);
  dialog.FindWindow(IDC_PREVIEW_ZOOM_IN)->ProcessWindowEvent(zoomIn);
  EXPECT_EQ(label(IDC_PREVIEW_ZOOM_LABEL), wxString::Format("%d%%", dialog.GetPreview(0)->GetZoomPercent()));
  // The comparison of label and percentage would also hold if the click had done nothing, so the
  // zoom index is checked too.
  EXPECT_NE(dialog.GetPreview(0)->GetZoomIndex(), 0);
  // Last goes to page 4 and previous back to 3. The label has to follow both steps, hence "3/4".
  for (int id : {IDC_PREVIEW_LAST, IDC_PREVIEW_PREV}) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    dialog.FindWindow(id)->ProcessWindowEvent(click);
  }
  EXPECT_EQ(label(IDC_PREVIEW_PAGE_LABEL), "3/4");
}

TEST_F(ControlIds, PageLabelShowsFourDigitCountsWhole) {
  std::u16string pdf = MakePdf("long.pdf", 5100);
  CPdfToolsDelete dialog;
  Open(dialog);
  SetText(dialog, IDC_INPUT_EDIT, pdf);
  // On the first page the label would read "1/5100"; going to the last page gives four digits on
  // both sides, the widest text for this document.
  wxCommandEvent last(wxEVT_BUTTON, IDC_PREVIEW_LAST);
  dialog.FindWindow(IDC_PREVIEW_LAST)->ProcessWindowEvent(last);
  wxWindow* label = dialog.FindWindow(IDC_PREVIEW_PAGE_LABEL);
  // Stops the test on any other text, since the width check below measures whatever the label
  // holds and would prove little with a shorter one.
  ASSERT_EQ(label->GetLabel(), "5100/5100");
  // Compares pixels: a control narrower than its text would cut digits off although GetLabel still
  // returns them all.
  EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x);
}

}  // namespace
