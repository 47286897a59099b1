// The page reader on PDFs that other programs wrote, against what other programs read of them: the
// words pdftotext finds, the pictures pdfimages lists, the link targets pdfminer finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PDFImage.h"
#include "PDFTextRun.h"
#include "PageReader.h"
#include "ShellCommand.h"
#include "WordMultiset.h"

namespace {

const std::string kData = std::string(VOZIVO_TEST_DATA) + "/reader/";

// Joins a high surrogate with the unit after it, then writes one to four bytes by the size of the
// code point. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, which takes the four-byte
// branch.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      // Shifts bind tighter than & and |, so no inner brackets are needed: U+00E9 gives 0xC0 | 3 =
      // C3, then 0x80 | 0x29 = A9.
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// An empty text counts as blank too, because all_of holds for an empty range.
bool IsBlank(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t u) { return u == u' ' || u == 0xA0 || u == u'\t'; });
}

// Words of the page's runs in drawing order: a run continues the word of the run before when it
// starts where that one ends (within a quarter of its size); blank runs end words.
std::vector<std::string> WordsOf(PDFObjectDomain& root) {
  std::vector<std::string> words;
  std::string current;
  const PDFTextRun* previous = nullptr;
  auto flush = [&] {
    if (!current.empty()) {
      // A run can contain spaces itself, so the joined text may hold several words.
      for (const std::string& w : testsupport::SplitWords(current)) words.push_back(w);
    }
    current.clear();
  };
  for (int i = 0; i < root.GetChildCount(); ++i) {
    PDFObject* o = root.GetChild(i);
    if (o == nullptr || o->GetType() != PDFOBJ_TEXTRUN) continue;
    auto* run = static_cast<PDFTextRun*>(o);
    if (IsBlank(run->text)) {
      flush();
      previous = nullptr;
      continue;
    }
    if (previous != nullptr) {
      // Corner 1 of the earlier quad is taken as the end of that run and corner 0 of this one as
      // its start. The plain distance between them works at any text angle, and a jump back or to
      // another line counts as a gap as well.
      const PDFPoint end = previous->Quad()[1];
      const PDFPoint start = run->Quad()[0];
      const double gap = std::hypot(double(end.x) - start.x, double(end.y) - start.y);
      // A 12 pt run (240 twips) lets the next one start up to 60 twips away and still continue the
      // word. The floor of 20 keeps the limit at 5 twips or more for tiny sizes.
      if (gap > 0.25 * std::max(previous->fontSizeTwips, 20)) flush();
    }
    current += Utf8(run->text);
    previous = run;
  }
  // The last word has no blank run or gap after it to push it out.
  flush();
  return words;
}

// Ordered by width, then height, so that both image lists can be sorted and compared as multisets:
// drawing order is ignored, repeated sizes still count.
struct ImageSize {
  int width, height;
  bool operator<(const ImageSize& o) const { return width != o.width ? width < o.width : height < o.height; }
  bool operator==(const ImageSize& o) const { return width == o.width && height == o.height; }
};

// What pdfimages -list says of one page (1-based).
std::vector<ImageSize> ListedImages(const std::string& path, int page) {
  std::string out;
  testsupport::Run("pdfimages -list -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                       testsupport::Quote(path),
                   &out);
  std::istringstream in(out);
  std::vector<ImageSize> sizes;
  std::string line;
  // The listing starts with a line of column titles and a line of dashes; both are dropped.
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int pageNumber = 0, number = 0, width = 0, height = 0;
    std::string type;
    // Masks get rows of their own in the listing, while ReadImages collects image objects only, so
    // their rows are left out. A row that does not parse is skipped.
    if (fields >> pageNumber >> number >> type >> width >> height && type != "smask" && type != "mask")
      sizes.push_back({width, height});
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// Sizes of the image objects directly under the root domain, sorted like those of ListedImages.
std::vector<ImageSize> ReadImages(PDFObjectDomain& root) {
  std::vector<ImageSize> sizes;
  for (int i = 0; i < root.GetChildCount(); ++i) {
    PDFObject* o = root.GetChild(i);
    if (o != nullptr && o->GetType() == PDFOBJ_IMAGE) {
      const PDF_IMAGE_DATA* data = static_cast<PDFImage*>(o)->GetImageData();
      sizes.push_back({data->width, data->height});
    }
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// The targets of every page's link annotations as pdfminer reads them, in the reader's form.
std::map<int, std::vector<std::string>> AnnotationTargets(const std::string& path) {
  const std::string script = R"PY(
import sys
from pdfminer.pdfparser import PDFParser
from pdfminer.pdfdocument import PDFDocument
from pdfminer.pdfpage import PDFPage
from pdfminer.pdftypes import resolve1
doc = PDFDocument(PDFParser(open(sys.argv[1], 'rb')))
pages = list(PDFPage.create_pages(doc))
ids = [p.pageid for p in pages]
for i, page in enumerate(pages):
    for a in resolve1(page.annots) or []:
        a = resolve1(a)
        if a.get('Subtype') is None or a['Subtype'].name != 'Link':
            continue
        action = resolve1(a.get('A'))
        if action and resolve1(action.get('URI')):
            print(i, resolve1(action['URI']).decode('latin-1'))
        dest = resolve1(a.get('Dest'))
        if isinstance(dest, list) and dest and hasattr(dest[0], 'objid') and dest[0].objid in ids:
            print(i, 'bkm://bkmpage%d' % ids.index(dest[0].objid))
)PY";
  std::string out;
  testsupport::Run("/usr/bin/python3 -c " + testsupport::Quote(script) + " " + testsupport::Quote(path), &out);
  std::map<int, std::vector<std::string>> targets;
  std::istringstream in(out);
  int page = 0;
  std::string target;
  while (in >> page >> target) targets[page].push_back(target);
  // Sorted because LinkTargets sorts too; annotation order is not compared.
  for (auto& [p, list] : targets) std::sort(list.begin(), list.end());
  return targets;
}

std::vector<std::string> LinkTargets(PDFObjectDomain& root) {
  std::vector<std::string> targets;
  for (int i = 0; i < root.GetLinkCount(); ++i) {
    tLink link;
    if (root.GetLink(i, &link)) targets.push_back(link.target);
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

// Keeps one document open together with a reader set to it, for the length of a test. The document
// is closed here, so elements obtained through the reader must not be used after the fixture is
// gone.
class OpenedFixture {
 public:
  explicit OpenedFixture(const std::string& name) : path_(kData + name) {
    // Widens the path byte by byte, which is right for ASCII paths only.
    ASPathNameHolder file(std::u16string(path_.begin(), path_.end()).c_str());
    // doc_ stays null if no document comes back, so a test must check doc() before it reads pages.
    PDFLTry([&] { doc_ = PDDocOpenEx(file.get(), ASGetDefaultFileSys(), nullptr, nullptr, true); });
    reader_.SetDocument(doc_);
  }
  ~OpenedFixture() {
    // The reader lets go of the document before it is closed.
    reader_.SetDocument(nullptr);
    if (doc_ != nullptr) PDDocClose(doc_);
  }
  PDDoc doc() const { return doc_; }
  PageReader& reader() { return reader_; }
  const std::string& path() const { return path_; }
  int Pages() const { return PDDocGetNumPages(doc_); }

 private:
  std::string path_;
  PDDoc doc_ = nullptr;
  DocumentContext context_;
  // Declared after context_, whose address it takes: the context is built first and destroyed
  // last.
  PageReader reader_{&context_};
};

// The parameter is a file name below kData.
class ReaderOracle : public ::testing::TestWithParam<const char*> {};

// Pictures and links are compared page by page, words over the whole document, since pdftotext
// runs once for all pages.
TEST_P(ReaderOracle, WordsPicturesAndLinksAgreeWithOtherReaders) {
  OpenedFixture fixture(GetParam());
  ASSERT_NE(fixture.doc(), nullptr);
  const auto targets = AnnotationTargets(fixture.path());
  std::vector<std::string> ourWords;
  for (int page = 0; page < fixture.Pages(); ++page) {
    ASSERT_TRUE(fixture.reader().ReadPageObjects(page, nullptr, nullptr)) << "page " << page;
    PDFObjectDomain& root = fixture.reader().RootDomain();
    for (const std::string& w : WordsOf(root)) ourWords.push_back(w);
    // Pages count from 0 here and from 1 in pdfimages.
    EXPECT_EQ(ReadImages(root), ListedImages(fixture.path(), page + 1)) << "page " << page;
    // A page without links has no entry in the map and must give an empty list.
    const auto expected = targets.find(page);
    EXPECT_EQ(LinkTargets(root), expected == targets.end() ? std::vector<std::string>() : expected->second)
        << "page " << page;
  }
  // Keeps a reader that finds next to no text from being measured on a handful of words.
  EXPECT_GT(ourWords.size(), 20u);
  std::string text;
  ASSERT_EQ(testsupport::Run("pdftotext -q -enc UTF-8 " + testsupport::Quote(fixture.path()) + " -", &text), 0);
  const testsupport::WordAgreement agreement = testsupport::CompareWords(ourWords, testsupport::SplitWords(text));
  std::string missing, extra;
  for (const std::string& w : agreement.missing) missing += w + " ";
  for (const std::string& w : agreement.extra) extra += w + " ";
  // A small disagreement in word splitting is tolerated; the differing words appear in the failure
  // message.
  EXPECT_GE(agreement.f1, 0.99) << "missing: " << missing << "\nextra: " << extra;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderOracle,
                         ::testing::Values("lo_mixed.pdf", "lo_columns.pdf", "rl_mixed.pdf", "ps_text.pdf",
                                           "cairo_mixed.pdf"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is cut: "lo_mixed.pdf" becomes "lo_mixed".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
