#include "PrintedLinks.h"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
// Far more than the text of 40,000 links, in a header on each of a thousand pages.
constexpr size_t kMaxLinkGlyphs = 4'000'000;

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

RestoredLinks RestorePrintedLinks(const std::string& pdf, const std::vector<HyperlinkColorRecord>& records,
                                  LinksDeadline deadline) {
  auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
  auto checkTime = [&] {
    if (late()) throw std::runtime_error("not done in the time allowed");
  };
  const LinkPlan plan = PlanLinks(records);
  RestoredLinks result;
  try {
    DocHandle doc(PDDocOpenFromMemory(pdf));
    checkTime();
    std::unordered_map<uint32_t, std::vector<PDSwappedGlyph>> glyphsOf;
    PDSwapBounds bounds;
    bounds.stop = late;
    bounds.maxGlyphs = kMaxLinkGlyphs;
    for (const PDSwappedGlyph& glyph : PDDocSwapColours(doc.get(), plan.swaps, bounds)) glyphsOf[glyph.colour].push_back(glyph);
    result.coloursFound = static_cast<int>(glyphsOf.size());
    auto areasOfColour = [&](uint32_t colour) {
      auto it = glyphsOf.find(colour);
      return it == glyphsOf.end() ? std::vector<LinkArea>() : AreasOfColour(it->second, colour);
    };

    // The areas of each link, in the order of the records; those of the records of a link whose
    // text has several colours (one a character) join into one area a line, also where the link is
    // printed more than once (in a header, on every page).
    std::map<Destination, size_t> linkOf;
    std::vector<Destination> destinations;
    std::set<std::pair<uint32_t, size_t>> joined;
    LinkAreaJoiner joiner;
    for (const PrintedLink& link : plan.links) {
      checkTime();
      const auto [at, added] = linkOf.emplace(Destination{link.uri, link.targetMarker}, destinations.size());
      if (added) destinations.push_back(at->first);
      // A record repeated adds nothing.
      if (!joined.emplace(link.marker, at->second).second) continue;
      for (const LinkArea& area : areasOfColour(link.marker)) joiner.Add(at->second, area);
    }
    // A bookmark's place: the top left of its first character, where it was printed first.
    std::map<int64_t, std::optional<LinkArea>> places;
    auto placeOf = [&](int64_t marker) -> const std::optional<LinkArea>& {
      auto [it, added] = places.emplace(marker, std::nullopt);
      if (added) {
        const std::vector<LinkArea> target = areasOfColour(static_cast<uint32_t>(marker));
        if (!target.empty()) it->second = target.front();
      }
      return it->second;
    };
    for (const auto& [link, area] : joiner.Areas()) {
      checkTime();
      const Destination& destination = destinations[link];
      PageHandle page(PDDocAcquirePage(doc.get(), area.page));
      if (!destination.uri.empty()) {
        PDPageAddURILink(page.get(), FixedRect(area), destination.uri);
        ++result.annotations;
        continue;
      }
      const std::optional<LinkArea>& place = placeOf(destination.targetMarker);
      if (!place) continue;
      PageHandle targetPage(PDDocAcquirePage(doc.get(), place->page));
      PDPageAddGoToLink(page.get(), FixedRect(area), targetPage.get(), FloatToASFixed(place->left),
                        FloatToASFixed(place->top));
      ++result.annotations;
    }
    checkTime();
    result.pdf = PDDocSaveToMemory(doc.get());
  } catch (const std::exception& e) {
    if (late()) throw std::runtime_error("not done in the time allowed");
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
  // The bytes read are the settings: the path is not opened again (what lies there may have changed).
  const std::string document = win::Utf16ToUtf8(JobDocumentNameIn(bytes));
  if (document.empty()) return true;
  const size_t slash = document.find_last_of('/');
  if (document[0] != '/' || slash + 1 >= document.size()) {
    error = "the job's settings name no printed document: " + document;
    return false;
  }
  return ReadHyperlinkFile(HyperlinkFilePath(document.substr(0, slash), document), records, error);
}

JobLinksOutcome RestoreLinksOfJob(std::string& pdf, const std::string& pdfPath, std::chrono::milliseconds allowed) {
  const LinksDeadline deadline = std::chrono::steady_clock::now() + allowed;
  // Whatever goes wrong here (memory and time too), the job still prints, without its links.
  try {
    std::vector<HyperlinkColorRecord> records;
    std::string error;
    if (!ReadJobHyperlinks(pdfPath, records, error)) return {true, "links not restored: " + error};
    if (records.empty()) return {};
    RestoredLinks restored = RestorePrintedLinks(pdf, records, deadline);
    pdf = std::move(restored.pdf);
    return {false, std::to_string(restored.annotations) + " links restored (" + std::to_string(restored.coloursFound) +
                       " of the hyperlink file's colours found on the pages)"};
  } catch (const std::exception& e) {
    return {true, std::string("links not restored: ") + e.what()};
  }
}
