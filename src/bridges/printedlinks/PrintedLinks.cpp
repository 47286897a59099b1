#include "PrintedLinks.h"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "LinkAreas.h"
#include "LinkPlan.h"
#include "OwnFileRead.h"
#include "PDDocSwapColours.h"
#include "PDLinkAnnot.h"
#include "PrinterJobSettings.h"
#include "TextEncoding.h"

namespace {

// A settings file is a few lines.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

struct DocCloser {
  void operator()(PDDocRec* doc) const { PDDocClose(doc); }
};
struct PageReleaser {
  void operator()(PDPageRec* page) const { PDPageRelease(page); }
};
using DocHandle = std::unique_ptr<PDDocRec, DocCloser>;
using PageHandle = std::unique_ptr<PDPageRec, PageReleaser>;

ASFixedRect FixedRect(const LinkArea& a) {
  return {FloatToASFixed(a.left), FloatToASFixed(a.top), FloatToASFixed(a.right), FloatToASFixed(a.bottom)};
}

// Where a link goes (its URI, or the marker of its bookmark's place), to join the areas of the
// records of one link.
struct Destination {
  std::string uri;
  int64_t targetMarker = -1;
  auto operator<=>(const Destination&) const = default;
};

}  // namespace

RestoredLinks RestorePrintedLinks(const std::string& pdf, const std::vector<HyperlinkColorRecord>& records) {
  const LinkPlan plan = PlanLinks(records);
  RestoredLinks result;
  try {
    DocHandle doc(PDDocOpenFromMemory(pdf));
    std::unordered_map<uint32_t, std::vector<PDSwappedGlyph>> glyphsOf;
    for (const PDSwappedGlyph& glyph : PDDocSwapColours(doc.get(), plan.swaps)) glyphsOf[glyph.colour].push_back(glyph);
    result.coloursFound = static_cast<int>(glyphsOf.size());
    auto areasOfColour = [&](uint32_t colour) {
      auto it = glyphsOf.find(colour);
      return it == glyphsOf.end() ? std::vector<LinkArea>() : AreasOfColour(it->second, colour);
    };

    // The areas of each link, in the order of the records; those of the records of a link whose
    // text has several colours (one a character) join into one area a line, also where the link is
    // printed more than once (in a header, on every page).
    std::vector<std::pair<Destination, LinkArea>> areas;
    std::map<Destination, std::vector<size_t>> areasOf;
    for (const PrintedLink& link : plan.links) {
      const Destination destination{link.uri, link.targetMarker};
      std::vector<size_t>& mine = areasOf[destination];
      for (const LinkArea& area : areasOfColour(link.marker)) {
        auto joined = std::find_if(mine.rbegin(), mine.rend(), [&](size_t i) { return ContinuesLine(areas[i].second, area); });
        if (joined != mine.rend()) {
          Join(areas[*joined].second, area);
        } else {
          mine.push_back(areas.size());
          areas.emplace_back(destination, area);
        }
      }
    }
    for (const auto& [destination, area] : areas) {
      PageHandle page(PDDocAcquirePage(doc.get(), area.page));
      if (!destination.uri.empty()) {
        PDPageAddURILink(page.get(), FixedRect(area), destination.uri);
        ++result.annotations;
        continue;
      }
      // A bookmark's place: the top left of its first character, where it was printed first.
      const std::vector<LinkArea> target = areasOfColour(static_cast<uint32_t>(destination.targetMarker));
      if (target.empty()) continue;
      PageHandle targetPage(PDDocAcquirePage(doc.get(), target.front().page));
      PDPageAddGoToLink(page.get(), FixedRect(area), targetPage.get(), FloatToASFixed(target.front().left),
                        FloatToASFixed(target.front().top));
      ++result.annotations;
    }
    result.pdf = PDDocSaveToMemory(doc.get());
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the printed document could not be read or written: ") + e.what());
  }
  return result;
}

bool ReadJobHyperlinks(const std::string& pdfPath, std::vector<HyperlinkColorRecord>& records, std::string& error) {
  records.clear();
  const std::string settings = PrinterJobSettingsPathFor(pdfPath);
  std::string bytes;
  if (settings.empty()) return true;
  if (!win::ReadOwnFile(settings, kMaxSettingsBytes, bytes)) {
    if (errno == ENOENT) return true;
    error = "could not read the job's settings " + settings + ": " + std::strerror(errno);
    return false;
  }
  const std::string document = win::Utf16ToUtf8(PrinterJobSettings(win::Utf8ToUtf16(settings)).GetDocumentName());
  if (document.empty()) return true;
  const size_t slash = document.find_last_of('/');
  if (document[0] != '/' || slash + 1 >= document.size()) {
    error = "the job's settings name no printed document: " + document;
    return false;
  }
  return ReadHyperlinkFile(HyperlinkFilePath(document.substr(0, slash), document), records, error);
}

JobLinksOutcome RestoreLinksOfJob(std::string& pdf, const std::string& pdfPath) {
  // Whatever goes wrong here (memory too), the job still prints, without its links.
  try {
    std::vector<HyperlinkColorRecord> records;
    std::string error;
    if (!ReadJobHyperlinks(pdfPath, records, error)) return {true, "links not restored: " + error};
    if (records.empty()) return {};
    RestoredLinks restored = RestorePrintedLinks(pdf, records);
    pdf = std::move(restored.pdf);
    return {false, std::to_string(restored.annotations) + " links restored (" + std::to_string(restored.coloursFound) +
                       " of the hyperlink file's colours found on the pages)"};
  } catch (const std::exception& e) {
    return {true, std::string("links not restored: ") + e.what()};
  }
}
