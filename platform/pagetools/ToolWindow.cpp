#include "ToolWindow.h"

#include <wx/dcmemory.h>
#include <wx/statbmp.h>
#include <wx/wx.h>

namespace {

constexpr int kHeaderWidth = 480;
constexpr int kHeaderHeight = 72;

// The header picture of a tool: a band in the tool's colour with its title, and nothing else.
wxBitmap HeaderPicture(const ToolDescription& tool) {
  wxBitmap bitmap(kHeaderWidth, kHeaderHeight, 24);
  wxMemoryDC dc(bitmap);
  const wxColour colour((tool.colour >> 16) & 0xFF, (tool.colour >> 8) & 0xFF, tool.colour & 0xFF);
  dc.GradientFillLinear(wxRect(0, 0, kHeaderWidth, kHeaderHeight), colour, *wxWHITE, wxEAST);
  dc.SetTextForeground(*wxWHITE);
  dc.SetFont(wxFontInfo(18).Bold());
  dc.DrawText(tool.title, 16, 12);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

void ShowToolWindow(const ToolDescription& tool, int32_t headerPicture) {
  if (!wxTheApp) return;
  wxDialog dialog(wxTheApp->GetTopWindow(), wxID_ANY, tool.title);
  dialog.SetName(wxString::Format("MarvoxTool%d", headerPicture));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* header = new wxStaticBitmap(&dialog, wxID_ANY, HeaderPicture(tool));
  header->SetName("HeaderPicture");
  sizer->Add(header, 0, wxEXPAND);
  sizer->Add(new wxStaticText(&dialog, wxID_ANY, tool.purpose), 0, wxALL, 16);
  sizer->Add(dialog.CreateButtonSizer(wxCLOSE), 0, wxALL | wxALIGN_RIGHT, 10);
  dialog.SetSizerAndFit(sizer);
  dialog.SetEscapeId(wxID_CLOSE);
  dialog.CentreOnParent();
  dialog.ShowModal();
}
