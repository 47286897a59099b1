// Writing a 100-page text document as a Word 97 file: our writer, fed one character per call as
// the export driver feeds it, beside LibreOffice writing the same text as .doc from HTML (start-up
// included, as a user meets it). Prints both times and the ratio. The conversion from PDF is
// measured once the page reader exists.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../image/ImageMagickTiming.h"
#include "DocWriter.h"

namespace {

constexpr int kPages = 100;
constexpr int kParagraphsPerPage = 30;

std::u16string Sentence(int page, int paragraph) {
  std::string s = "Page " + std::to_string(page + 1) + ", paragraph " + std::to_string(paragraph + 1) +
                  ": the quick brown fox jumps over the lazy dog while the writer keeps count.";
  return std::u16string(s.begin(), s.end());
}

void WriteOurs(const std::string& path) {
  DocWriter w;
  std::u16string path16(path.begin(), path.end());
  if (!w.Open(path16.c_str(), 0)) return;
  w.SetTitle(u"Benchmark");
  w.SetApplicationName(u"DocWriterBench");
  MSWordCharFormat plain;
  plain.size = 22;
  std::strcpy(plain.faceName, "Liberation Serif");
  MSWordCharFormat bold = plain;
  bold.bold = 1;
  char16_t one[2] = {0, 0};
  for (int page = 0; page < kPages; ++page) {
    w.BeginPage(12240, 15840, 1440, 1440, 1440, 1440);
    w.BeginFlowRegion(1440, 1440, 10800, 14400);
    for (int p = 0; p < kParagraphsPerPage; ++p) {
      MSWordParaFormat para;
      para.left = 1440, para.top = 1440 + 400 * p, para.right = 10800, para.bottom = para.top + 300;
      para.spaceAfter = 120;
      w.BeginParagraph(&para);
      std::u16string text = Sentence(page, p);
      for (size_t i = 0; i < text.size(); ++i) {
        w.SetCharFormat(i < 4 ? &bold : &plain);
        one[0] = text[i];
        w.WriteText(one);
      }
      w.EndParagraph(false);
    }
    w.EndFlowRegion();
    w.EndPage(page + 1 == kPages);
  }
  w.Succeeded();
  w.Close();
}

void WriteHtml(const std::string& path) {
  std::ofstream out(path);
  out << "<html><head><meta charset=\"utf-8\"><title>Benchmark</title></head><body>\n";
  for (int page = 0; page < kPages; ++page) {
    for (int p = 0; p < kParagraphsPerPage; ++p) {
      std::u16string s = Sentence(page, p);
      std::string text(s.begin(), s.end());
      out << "<p><b>" << text.substr(0, 4) << "</b>" << text.substr(4) << "</p>\n";
    }
    out << "<p style=\"page-break-after: always\"></p>\n";
  }
  out << "</body></html>\n";
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / ("docwriterbench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  double ours = bench::Best(3, [&] { WriteOurs(dir + "/ours.doc"); });
  WriteHtml(dir + "/peer.html");
  std::string office = "cd " + dir + " && HOME=" + dir + " soffice --headless -env:UserInstallation=file://" + dir +
                       "/profile --convert-to 'doc:MS Word 97' peer.html >/dev/null";
  bench::Run(office);  // the first start makes the profile
  double peer = bench::Best(2, [&] { bench::Run(office); });
  bool written = std::filesystem::exists(dir + "/ours.doc") && std::filesystem::exists(dir + "/peer.doc");
  std::printf("%d pages of text as .doc: ours %.3f s, LibreOffice from HTML %.3f s, ratio %.1fx%s\n", kPages,
              ours, peer, peer / ours, written ? "" : " (an output is missing)");
  std::filesystem::remove_all(dir);
  return written ? 0 : 1;
}
