#include <algorithm>

#include "WriterScript.h"

namespace {

// The record pointer the call passes: null when recorded so.
template <class Record>
const Record* RecordOf(const WriterCall& call, const Record& record) {
  return call.nullRecord ? nullptr : &record;
}

const char16_t* TextOf(const WriterCall& call) { return call.text ? call.text->c_str() : nullptr; }
const char* LinkOf(const WriterCall& call) { return call.link ? call.link->c_str() : nullptr; }

MSWordCharFormat CharFormatOf(const WriterCall& call) {
  MSWordCharFormat format = call.charFormat;
  format.link = call.charFormatLink ? call.charFormatLink->c_str() : nullptr;
  return format;
}

}  // namespace

void AddMissingOpen(WriterScript& calls, int32_t flags) {
  if (!calls.empty() && calls.front().op == WriterOp::Open) return;
  WriterCall open;
  open.op = WriterOp::Open;
  open.numbers = {flags};
  open.text.emplace(u"x");
  calls.insert(calls.begin(), open);
}

void AddMissingOpenAndClose(WriterScript& calls, int32_t flags) {
  AddMissingOpen(calls, flags);
  if (calls.back().op != WriterOp::Close) calls.push_back(WriterCall{});  // a Close
}

WriterReplayResult ReplayWriterScript(const WriterScript& script, MSWordWriter& w, const std::u16string* outputPath) {
  WriterReplayResult result;
  for (const WriterCall& call : script) {
    const std::vector<int32_t>& n = call.numbers;
    switch (call.op) {
      case WriterOp::Open:
        result.opened = w.Open(outputPath ? outputPath->c_str() : TextOf(call), n[0]);
        if (!result.opened) return result;
        break;
      case WriterOp::Close: result.closed = w.Close() && result.closed; break;
      case WriterOp::SetApplicationName: w.SetApplicationName(TextOf(call)); break;
      case WriterOp::SetKeywords: w.SetKeywords(TextOf(call)); break;
      case WriterOp::SetAuthor: w.SetAuthor(TextOf(call)); break;
      case WriterOp::SetSubject: w.SetSubject(TextOf(call)); break;
      case WriterOp::SetTitle: w.SetTitle(TextOf(call)); break;
      case WriterOp::Succeeded: result.succeeded = w.Succeeded(); break;
      case WriterOp::BeginPage: w.BeginPage(n[0], n[1], n[2], n[3], n[4], n[5]); break;
      case WriterOp::EndPage: w.EndPage(n[0] != 0); break;
      case WriterOp::BeginPath: w.BeginPath(); break;
      case WriterOp::PaintPath: w.PaintPath(n[0] != 0, LinkOf(call)); break;
      case WriterOp::MoveTo: w.MoveTo(n[0], n[1]); break;
      case WriterOp::LineTo: w.LineTo(n[0], n[1]); break;
      case WriterOp::CurveTo: w.CurveTo(n[0], n[1], n[2], n[3], n[4], n[5]); break;
      case WriterOp::ClosePath: w.ClosePath(); break;
      case WriterOp::SetCharFormat: {
        MSWordCharFormat format = CharFormatOf(call);
        w.SetCharFormat(RecordOf(call, format));
        break;
      }
      case WriterOp::BeginParagraph: w.BeginParagraph(RecordOf(call, call.paraFormat)); break;
      case WriterOp::WriteText: w.WriteText(TextOf(call)); break;
      case WriterOp::EndParagraph: w.EndParagraph(n[0] != 0); break;
      case WriterOp::BeginTextBox: w.BeginTextBox(RecordOf(call, call.textBox)); break;
      case WriterOp::EndTextBox: w.EndTextBox(); break;
      case WriterOp::InsertImage: {
        MSWordImage image = call.image;
        image.data = call.imageData.empty() ? nullptr : call.imageData.data();
        image.dataSize = std::min(image.dataSize, int32_t(call.imageData.size()));
        w.InsertImage(call.nullRecord ? nullptr : &image, LinkOf(call));
        break;
      }
      case WriterOp::WriteTextShape: {
        MSWordCharFormat format = CharFormatOf(call);
        w.WriteTextShape(n[0], n[1], n[2], n[3], RecordOf(call, format), n[4], n[5], TextOf(call), LinkOf(call));
        break;
      }
      case WriterOp::SetLineStyle: w.SetLineStyle(n[0], n[1], n[2], n[3], n[4], n[5] != 0, n[6], n[7]); break;
      case WriterOp::SetFillStyle: {
        const uint8_t* picture = call.picture ? call.picture->data() : nullptr;
        int32_t size = std::min(n[6], int32_t(call.picture ? call.picture->size() : 0));
        w.SetFillStyle(n[0] != 0, n[1], n[2], n[3], n[4], n[5], picture, size);
        break;
      }
      case WriterOp::BeginTable: w.BeginTable(n[0], n[1]); break;
      case WriterOp::EndTable: w.EndTable(); break;
      case WriterOp::BeginRow: w.BeginRow(); break;
      case WriterOp::EndRow: w.EndRow(n[0], n[1] != 0); break;
      case WriterOp::BeginCell: w.BeginCell(); break;
      case WriterOp::EndCell: w.EndCell(RecordOf(call, call.cell)); break;
      case WriterOp::SetCellPadding: w.SetCellPadding(n[0], n[1], n[2], n[3]); break;
      case WriterOp::BeginFlowRegion: w.BeginFlowRegion(n[0], n[1], n[2], n[3]); break;
      case WriterOp::EndFlowRegion: w.EndFlowRegion(); break;
    }
  }
  return result;
}
