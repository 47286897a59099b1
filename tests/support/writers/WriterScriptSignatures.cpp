#include "WriterScriptSignatures.h"

namespace writer_script {
namespace {

using A = Arg;

const std::vector<Signature>& Signatures() {
  static const std::vector<Signature> table = {
      {WriterOp::Open, "Open", {A::Text, A::Int}},
      {WriterOp::Close, "Close", {}},
      {WriterOp::SetApplicationName, "SetApplicationName", {A::Text}},
      {WriterOp::SetKeywords, "SetKeywords", {A::Text}},
      {WriterOp::SetAuthor, "SetAuthor", {A::Text}},
      {WriterOp::SetSubject, "SetSubject", {A::Text}},
      {WriterOp::SetTitle, "SetTitle", {A::Text}},
      {WriterOp::Succeeded, "Succeeded", {}},
      {WriterOp::BeginPage, "BeginPage", {A::Int, A::Int, A::Int, A::Int, A::Int, A::Int}},
      {WriterOp::EndPage, "EndPage", {A::Bool}},
      {WriterOp::BeginPath, "BeginPath", {}},
      {WriterOp::PaintPath, "PaintPath", {A::Bool, A::Link}},
      {WriterOp::MoveTo, "MoveTo", {A::Int, A::Int}},
      {WriterOp::LineTo, "LineTo", {A::Int, A::Int}},
      {WriterOp::CurveTo, "CurveTo", {A::Int, A::Int, A::Int, A::Int, A::Int, A::Int}},
      {WriterOp::ClosePath, "ClosePath", {}},
      {WriterOp::SetCharFormat, "SetCharFormat", {A::CharFormat}},
      {WriterOp::BeginParagraph, "BeginParagraph", {A::ParaFormat}},
      {WriterOp::WriteText, "WriteText", {A::Text}},
      {WriterOp::EndParagraph, "EndParagraph", {A::Bool}},
      {WriterOp::BeginTextBox, "BeginTextBox", {A::TextBox}},
      {WriterOp::EndTextBox, "EndTextBox", {}},
      {WriterOp::InsertImage, "InsertImage", {A::Image, A::Link}},
      {WriterOp::WriteTextShape, "WriteTextShape",
       {A::Int, A::Int, A::Int, A::Int, A::CharFormat, A::Int, A::Int, A::Text, A::Link}},
      {WriterOp::SetLineStyle, "SetLineStyle", {A::Int, A::Int, A::Int, A::Int, A::Int, A::Bool, A::Int, A::Int}},
      {WriterOp::SetFillStyle, "SetFillStyle",
       {A::Bool, A::Int, A::Int, A::Int, A::Int, A::Int, A::Picture, A::PictureSize}},
      {WriterOp::BeginTable, "BeginTable", {A::Int, A::Int}},
      {WriterOp::EndTable, "EndTable", {}},
      {WriterOp::BeginRow, "BeginRow", {}},
      {WriterOp::EndRow, "EndRow", {A::Int, A::Bool}},
      {WriterOp::BeginCell, "BeginCell", {}},
      {WriterOp::EndCell, "EndCell", {A::Cell}},
      {WriterOp::SetCellPadding, "SetCellPadding", {A::Int, A::Int, A::Int, A::Int}},
      {WriterOp::BeginFlowRegion, "BeginFlowRegion", {A::Int, A::Int, A::Int, A::Int}},
      {WriterOp::EndFlowRegion, "EndFlowRegion", {}},
  };
  return table;
}

}  // namespace

const Signature& SignatureOf(WriterOp op) { return Signatures()[static_cast<size_t>(op)]; }

const Signature* SignatureNamed(std::string_view name) {
  for (const Signature& s : Signatures())
    if (name == s.name) return &s;
  return nullptr;
}

}  // namespace writer_script

const char* WriterOpName(WriterOp op) { return writer_script::SignatureOf(op).name; }
