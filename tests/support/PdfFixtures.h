#pragma once
// Small PDF fixtures made with qpdf for the tests, and the outside tools that check our outputs
// (qpdf, pdftotext). Every page shows the marker "MARKER-PAGE-<n>" with n its original page number.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ShellCommand.h"

namespace fixtures {

struct PdfOptions {
  int pages = 3;
  bool inheritedMediaBox = false;  // MediaBox and Resources on the page tree only
  bool cropSecondPage = false;     // page 2: CropBox [50 60 250 360] inside MediaBox [0 0 300 400]
  bool rotateThirdPage = false;    // page 3: /Rotate 90
  bool links = false;              // page 1 links to the last page, the last page to page 1, page 2
                                   // to page 3 through the named destination "Dest-3"
  bool bookmarks = false;          // "Bookmark n" per page, "Chapter" over pages 1-2 with a child each
  bool formField = false;          // a text field "Name" on page 1
  bool attachment = false;         // an embedded file "note.txt"
  bool metadata = false;           // an XMP stream on the catalog
  bool thread = false;             // an article thread "Story" with a bead on each of pages 1-3
  std::string title;               // raw bytes of /Title; empty: no /Info
  std::string author;
  // Encryption: 0 none, 2 RC4-40, 3 RC4-128, 4 AES-128, 6 AES-256.
  int revision = 0;
  std::string userPassword;
  std::string ownerPassword;
  bool allowPrint = true;
};

inline QPDFObjectHandle Name(const char* n) { return QPDFObjectHandle::newName(n); }

inline QPDFObjectHandle NamesDictionary(QPDF& q) {
  QPDFObjectHandle names = q.getRoot().getKey("/Names");
  if (!names.isDictionary()) {
    names = QPDFObjectHandle::newDictionary();
    q.getRoot().replaceKey("/Names", names);
  }
  return names;
}

inline void WritePdf(const std::string& path, const PdfOptions& o) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle font = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", font);
  resources.replaceKey("/Font", fonts);
  QPDFObjectHandle pagesRoot = q.getRoot().getKey("/Pages");
  for (int i = 1; i <= o.pages; ++i) {
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", Name("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 300 400]"));
    page.replaceKey("/Resources", resources);
    if (o.cropSecondPage && i == 2) page.replaceKey("/CropBox", QPDFObjectHandle::parse("[50 60 250 360]"));
    if (o.rotateThirdPage && i == 3) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    std::string content = "BT /F1 14 Tf 60 200 Td (MARKER-PAGE-" + std::to_string(i) + ") Tj ET";
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    QPDFPageDocumentHelper(q).addPage(q.makeIndirectObject(page), false);
  }
  std::vector<QPDFObjectHandle> pages = q.getAllPages();
  if (o.inheritedMediaBox) {
    // Moved up only now: qpdf pushes inherited attributes down when pages are added.
    pagesRoot.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 300 400]"));
    pagesRoot.replaceKey("/Resources", resources);
    for (QPDFObjectHandle& page : pages) {
      page.removeKey("/MediaBox");
      page.removeKey("/Resources");
    }
  }
  if (o.links && pages.size() > 1) {
    auto link = [&](QPDFObjectHandle from, QPDFObjectHandle to) {
      QPDFObjectHandle a = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [50 180 250 230] /Border [0 0 0] >>");
      QPDFObjectHandle dest = QPDFObjectHandle::newArray();
      dest.appendItem(to);
      dest.appendItem(Name("/Fit"));
      a.replaceKey("/Dest", dest);
      QPDFObjectHandle annots = QPDFObjectHandle::newArray();
      annots.appendItem(q.makeIndirectObject(a));
      from.replaceKey("/Annots", annots);
    };
    link(pages.front(), pages.back());
    link(pages.back(), pages.front());
    if (pages.size() >= 3) {
      QPDFObjectHandle a = QPDFObjectHandle::parse(
          "<< /Type /Annot /Subtype /Link /Rect [50 180 250 230] /A << /S /GoTo /D (Dest-3) >> >>");
      QPDFObjectHandle annots = QPDFObjectHandle::newArray();
      annots.appendItem(q.makeIndirectObject(a));
      pages[1].replaceKey("/Annots", annots);
      QPDFObjectHandle dest = QPDFObjectHandle::newArray();
      dest.appendItem(pages[2]);
      dest.appendItem(Name("/Fit"));
      QPDFObjectHandle names = QPDFObjectHandle::newArray();
      names.appendItem(QPDFObjectHandle::newString("Dest-3"));
      names.appendItem(dest);
      QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
      tree.replaceKey("/Names", names);
      NamesDictionary(q).replaceKey("/Dests", tree);
    }
  }
  if (o.formField) {
    QPDFObjectHandle ap = QPDFObjectHandle::newStream(&q, "/Tx BMC EMC");
    ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 20]"));
    ap.getDict().replaceKey("/Subtype", Name("/Form"));
    QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Alice) /Rect [50 300 150 320] /DA (/F1 10 Tf 0 g) >>"));
    QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
    apDict.replaceKey("/N", ap);
    field.replaceKey("/AP", apDict);
    field.replaceKey("/P", pages.front());
    QPDFObjectHandle annots = pages.front().getKey("/Annots");
    if (!annots.isArray()) {
      annots = QPDFObjectHandle::newArray();
      pages.front().replaceKey("/Annots", annots);
    }
    annots.appendItem(field);
    QPDFObjectHandle acro = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fieldList = QPDFObjectHandle::newArray();
    fieldList.appendItem(field);
    acro.replaceKey("/Fields", fieldList);
    QPDFObjectHandle dr = QPDFObjectHandle::newDictionary();
    dr.replaceKey("/Font", fonts);
    acro.replaceKey("/DR", dr);
    acro.replaceKey("/DA", QPDFObjectHandle::newString("/F1 10 Tf 0 g"));
    q.getRoot().replaceKey("/AcroForm", acro);
  }
  if (o.bookmarks) {
    QPDFObjectHandle root = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    std::vector<QPDFObjectHandle> items;
    auto item = [&](const std::string& title, QPDFObjectHandle page, QPDFObjectHandle parent) {
      QPDFObjectHandle it = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
      it.replaceKey("/Title", QPDFObjectHandle::newString(title));
      QPDFObjectHandle dest = QPDFObjectHandle::newArray();
      dest.appendItem(page);
      dest.appendItem(Name("/XYZ"));
      dest.appendItem(QPDFObjectHandle::newInteger(0));
      dest.appendItem(QPDFObjectHandle::newInteger(400));
      dest.appendItem(QPDFObjectHandle::newNull());
      it.replaceKey("/Dest", dest);
      it.replaceKey("/Parent", parent);
      return it;
    };
    auto chain = [](QPDFObjectHandle parent, std::vector<QPDFObjectHandle> kids) {
      for (size_t i = 0; i < kids.size(); ++i) {
        if (i > 0) kids[i].replaceKey("/Prev", kids[i - 1]);
        if (i + 1 < kids.size()) kids[i].replaceKey("/Next", kids[i + 1]);
      }
      parent.replaceKey("/First", kids.front());
      parent.replaceKey("/Last", kids.back());
      parent.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<int>(kids.size())));
    };
    std::vector<QPDFObjectHandle> top;
    for (size_t i = 0; i < pages.size(); ++i) top.push_back(item("Bookmark " + std::to_string(i + 1), pages[i], root));
    if (pages.size() >= 2) {
      // "Chapter" leads to page 3 (or beyond the copied pages) and holds children for pages 1 and 2.
      QPDFObjectHandle chapter = item("Chapter", pages.size() >= 3 ? pages[2] : pages[1], root);
      chain(chapter, {item("Section 1", pages[0], chapter), item("Section 2", pages[1], chapter)});
      top.push_back(chapter);
    }
    chain(root, top);
    q.getRoot().replaceKey("/Outlines", root);
  }
  if (o.thread) {
    QPDFObjectHandle thread = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Thread /I << /Title (Story) >> >>"));
    std::vector<QPDFObjectHandle> beads;
    for (size_t i = 0; i < pages.size() && i < 3; ++i) {
      QPDFObjectHandle bead = q.makeIndirectObject(QPDFObjectHandle::parse("<< /R [40 40 260 360] >>"));
      bead.replaceKey("/T", thread);
      bead.replaceKey("/P", pages[i]);
      QPDFObjectHandle list = QPDFObjectHandle::newArray();
      list.appendItem(bead);
      pages[i].replaceKey("/B", list);
      beads.push_back(bead);
    }
    for (size_t i = 0; i < beads.size(); ++i) {
      beads[i].replaceKey("/N", beads[(i + 1) % beads.size()]);
      beads[i].replaceKey("/V", beads[(i + beads.size() - 1) % beads.size()]);
    }
    beads.front().replaceKey("/Type", Name("/Bead"));
    thread.replaceKey("/F", beads.front());
    QPDFObjectHandle threads = QPDFObjectHandle::newArray();
    threads.appendItem(thread);
    q.getRoot().replaceKey("/Threads", threads);
  }
  if (o.attachment) {
    QPDFObjectHandle file = QPDFObjectHandle::newStream(&q, "attached note");
    file.getDict().replaceKey("/Type", Name("/EmbeddedFile"));
    QPDFObjectHandle spec = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Filespec /F (note.txt) /UF (note.txt) >>"));
    QPDFObjectHandle ef = QPDFObjectHandle::newDictionary();
    ef.replaceKey("/F", file);
    spec.replaceKey("/EF", ef);
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    names.appendItem(QPDFObjectHandle::newString("note.txt"));
    names.appendItem(spec);
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Names", names);
    NamesDictionary(q).replaceKey("/EmbeddedFiles", tree);
  }
  if (o.metadata) {
    QPDFObjectHandle xmp = QPDFObjectHandle::newStream(
        &q, "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta><?xpacket end='w'?>");
    xmp.getDict().replaceKey("/Type", Name("/Metadata"));
    xmp.getDict().replaceKey("/Subtype", Name("/XML"));
    q.getRoot().replaceKey("/Metadata", xmp);
  }
  if (!o.title.empty() || !o.author.empty()) {
    QPDFObjectHandle info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    if (!o.title.empty()) info.replaceKey("/Title", QPDFObjectHandle::newString(o.title));
    if (!o.author.empty()) info.replaceKey("/Author", QPDFObjectHandle::newString(o.author));
    q.getTrailer().replaceKey("/Info", info);
  }
  QPDFWriter w(q, path.c_str());
  w.setStaticID(true);
  const char* u = o.userPassword.c_str();
  const char* ow = o.ownerPassword.c_str();
  switch (o.revision) {
    case 2: w.setR2EncryptionParametersInsecure(u, ow, o.allowPrint, true, true, true); break;
    case 3:
      w.setR3EncryptionParametersInsecure(u, ow, true, true, true, true, true, true,
                                          o.allowPrint ? qpdf_r3p_full : qpdf_r3p_none);
      break;
    case 4:
      w.setR4EncryptionParametersInsecure(u, ow, true, true, true, true, true, true,
                                          o.allowPrint ? qpdf_r3p_full : qpdf_r3p_none, true, true);
      break;
    case 6:
      w.setR6EncryptionParameters(u, ow, true, true, true, true, true, true,
                                  o.allowPrint ? qpdf_r3p_full : qpdf_r3p_none, true);
      break;
    default: break;
  }
  w.write();
}

using testsupport::Quote;
using testsupport::Run;

// qpdf --check accepts the file (exit 0, or 3 for warnings only is NOT accepted).
inline bool QpdfCheckOk(const std::string& path, const std::string& password = "", std::string* report = nullptr) {
  std::string pw = password.empty() ? "" : " --password=" + Quote(password);
  return Run("qpdf --check" + pw + " " + Quote(path), report) == 0;
}

inline std::string ShowEncryption(const std::string& path, const std::string& password = "") {
  std::string out;
  std::string pw = password.empty() ? "" : " --password=" + Quote(password);
  Run("qpdf --allow-weak-crypto --show-encryption" + pw + " " + Quote(path), &out);
  return out;
}

// The marker number of every page, in page order (0 for a page without a marker).
inline std::vector<int> PageMarkers(const std::string& path, const std::string& password = "") {
  std::string out;
  std::string pw = password.empty() ? "" : " -upw " + Quote(password);
  if (Run("pdftotext -q" + pw + " " + Quote(path) + " -", &out) != 0) return {};
  std::vector<int> markers;
  std::stringstream pagesText(out);
  std::string pageText;
  std::regex marker("MARKER-PAGE-([0-9]+)");
  while (std::getline(pagesText, pageText, '\f')) {
    std::smatch m;
    markers.push_back(std::regex_search(pageText, m, marker) ? std::stoi(m[1]) : 0);
  }
  // pdftotext ends the last page with a form feed too.
  if (!markers.empty() && markers.back() == 0 && pageText.find_first_not_of(" \n") == std::string::npos &&
      !out.empty() && out.back() == '\f')
    markers.pop_back();
  return markers;
}

inline std::vector<int> Seq(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// A fresh folder per test, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "vozivo-test-XXXXXX").string();
    path_ = ::mkdtemp(templ.data()) ? templ : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fixtures
