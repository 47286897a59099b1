// The printer side's pass over printed Word documents, read from and written to memory:
// 1. A document of 200 pages (the suite's print of a recoloured copy, its pages repeated): colours
//    swapped, glyphs found and links laid over them.
// 2. A job of many link records (one character each, all going to the same address, none on a
//    line with another) whose pages draw a form that draws forms, two of the next at each level:
//    the whole pass, from the job's settings and hyperlink file to the PDF written.
// Beside them, in the same run, MuPDF reads, rewrites every content stream and writes the same file
// (mutool clean -s), and qpdf reads and writes it. Prints the times and the ratios (ours / peer).
// Arguments: the records and the depth of the forms of the job (40000 and 32 by default).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PdfFromObjects.h"
#include "PrintedLinks.h"
#include "PrinterJobSettings.h"
#include "ProcessTiming.h"
#include "TextEncoding.h"

namespace fs = std::filesystem;

namespace {

int32_t Bgr(uint32_t rgb) { return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)); }

// The records of tests/data/office/recoloured.fodt.
std::vector<HyperlinkColorRecord> Records() {
  struct Link {
    const char* address;
    uint32_t colour, marker;
  } links[] = {{"https://example.org/harbour", 0x000080, 0xAB1153}, {"mailto:office@example.org", 0x000080, 0x3C5A7E},
               {"https://example.org/map", 0xC00000, 0xC92105},     {"https://example.org/map", 0xC00000, 0x0E4DC7},
               {"https://example.org/map", 0x0000FF, 0x63960B},     {"", 0x007000, 0x8C14E6}};
  std::vector<HyperlinkColorRecord> records;
  for (const Link& link : links) {
    HyperlinkColorRecord r;
    r.address = link.address;
    r.textColor = Bgr(link.colour);
    r.markerColor = Bgr(link.marker);
    records.push_back(r);
  }
  records.back().isBookmarkLink = 1;
  records.back().targetMarkerColor = Bgr(0xE9782F);
  return records;
}

std::string Rgb(uint32_t rgb) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f %.4f %.4f rg", (rgb >> 16) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  return text;
}

// Never grey, never another's.
uint32_t Marker(int record) { return 0xFE0000u | uint32_t(record); }
constexpr uint32_t kTargetMarker = 0xFD0001;
constexpr int kPerPage = 400;

// The job's PDF: every record's character alone in its place, 20 rows of 20 a page; the first
// page holds the bookmarks' place; each page draws form 0 of depth forms, and form k draws form
// k + 1 twice.
std::string JobPdf(int records, int depth) {
  const int pages = (records + kPerPage - 1) / kPerPage;
  std::vector<std::string> objects;  // object n + 1
  auto add = [&](std::string body) {
    objects.push_back(std::move(body));
    return int(objects.size());
  };
  auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  add("<< /Type /Catalog /Pages 2 0 R >>");
  add("");  // the page tree, once the pages are known
  const int font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // Forms from the deepest up: each knows the next one's number.
  int next = 0;
  for (int k = depth - 1; k >= 0; --k) {
    std::string data, resources = "/Resources << >>";
    if (k == depth - 1) {
      data = Rgb(Marker(0)) + " 0 0 1 1 re f";
    } else {
      data = "q 1 0 0 1 0 1 cm /X Do Q q 1 0 0 1 1 0 cm /X Do Q";
      resources = "/Resources << /XObject << /X " + std::to_string(next) + " 0 R >> >>";
    }
    next = add(stream("/Type /XObject /Subtype /Form /BBox [0 0 4 4] " + resources, data));
  }
  std::string kids;
  for (int p = 0; p < pages; ++p) {
    std::string data = depth > 0 ? "q /X Do Q BT /F 10 Tf\n" : "BT /F 10 Tf\n";
    if (p == 0) data += Rgb(kTargetMarker) + " 1 0 0 1 30 20 Tm (t) Tj\n";
    for (int i = 0; i < kPerPage && p * kPerPage + i < records; ++i) {
      data += Rgb(Marker(p * kPerPage + i)) + " 1 0 0 1 " + std::to_string(30 + i % 20 * 28) + " " +
              std::to_string(750 - i / 20 * 36) + " Tm (a) Tj\n";
    }
    data += "ET";
    const int contents = add(stream("", data));
    const int page = add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(contents) +
                         " 0 R /Resources << /Font << /F " + std::to_string(font) + " 0 R >>" +
                         (depth > 0 ? " /XObject << /X " + std::to_string(next) + " 0 R >>" : "") + " >> >>");
    kids += std::to_string(page) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return fixtures::PdfFromObjects(objects);
}

// The last thousand records go to the bookmark's place; the rest to one address.
std::vector<HyperlinkColorRecord> JobRecords(int records) {
  std::vector<HyperlinkColorRecord> out;
  for (int i = 0; i < records; ++i) {
    HyperlinkColorRecord r;
    r.displayText = u"a";
    r.markerColor = Bgr(Marker(i));
    r.carriesTarget = 1;
    if (i >= records - 1000) {
      r.name = u"place";
      r.isBookmarkLink = 1;
      r.targetMarkerColor = Bgr(kTargetMarker);
    } else {
      r.address = "https://example.org/one-address";
    }
    out.push_back(r);
  }
  return out;
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void Peers(const fs::path& input, const fs::path& work, double ours) {
  const bench::Timing mutool = bench::Best(3, "timeout 120 mutool clean -s " + input.string() + " " + (work / "mutool.pdf").string(),
                                           (work / "mutool.pdf").string());
  const bench::Timing qpdf = bench::Best(3, "qpdf " + input.string() + " " + (work / "qpdf.pdf").string(), (work / "qpdf.pdf").string());
  std::printf("  mutool clean -s %.3f s%s (ratio %.2fx); qpdf %.3f s (ratio %.2fx)\n", mutool.wall,
              mutool.ok ? "" : " (failed)", ours / mutool.wall, qpdf.wall, ours / qpdf.wall);
}

}  // namespace

int main(int argc, char** argv) {
  const int jobRecords = argc > 1 ? std::atoi(argv[1]) : 40000;
  const int depth = argc > 2 ? std::atoi(argv[2]) : 32;
  const fs::path source = fs::path(VOZIVO_SOURCE_DIR) / "tests/data/office/recoloured-print.pdf";
  std::string pattern = (fs::temp_directory_path() / "printed-links-bench-XXXXXX").string();
  const fs::path work = mkdtemp(pattern.data());
  const fs::path big = work / "printed.pdf";
  std::string pages;
  for (int i = 0; i < 100; ++i) pages += " " + source.string();
  if (!bench::RunTimed("qpdf --empty --pages" + pages + " -- " + big.string()).ok) {
    std::fprintf(stderr, "qpdf could not make the document\n");
    return 1;
  }
  std::ifstream in(big, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), {});
  const std::vector<HyperlinkColorRecord> records = Records();

  double ours = 1e9;
  RestoredLinks restored;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    restored = RestorePrintedLinks(pdf, records);
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("200 printed pages, %d links laid: ours %.3f s\n", restored.annotations, ours);
  Peers(big, work, ours);

  // The job as the backend finds it: the settings beside the PDF's path name the printed copy,
  // whose hyperlink file lies beside it.
  const fs::path job = work / "job", temp = work / "temp";
  fs::create_directories(job);
  fs::create_directories(temp);
  const std::string copy = (temp / "__0A1B2C3D__.doc").string();
  const std::string pdfPath = (job / "out.pdf").string();
  PrinterJobSettings(win::Utf8ToUtf16(PrinterJobSettingsPathFor(pdfPath))).SetDocumentName(win::Utf8ToUtf16(copy).c_str());
  std::string error;
  if (!WriteHyperlinkFile(HyperlinkFilePath(temp.string(), copy), JobRecords(jobRecords), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string jobPdf = JobPdf(jobRecords, depth);
  Write(work / "job.pdf", jobPdf);
  std::string out = jobPdf;
  const auto start = std::chrono::steady_clock::now();
  const JobLinksOutcome outcome = RestoreLinksOfJob(out, pdfPath);
  const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("job of %d link records, forms %d deep: ours %.3f s (%s)\n", jobRecords, depth, pass, outcome.note.c_str());
  Peers(work / "job.pdf", work, pass);
  fs::remove_all(work);
  return 0;
}
