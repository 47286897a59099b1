// A document split into single pages keeps, in each part, the bookmarks, article beads, named
// destinations and structure of that page: the same whether the parts share one index of the source
// (PDDocBeginCopiesFrom) or each looks the source up alone. Parts are read back with qpdf.
#include "PDDocCopies.h"

#include "../support/LayerFixtures.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>

using namespace fixtures;

namespace {

QPDFObjectHandle Element(QPDF& q, const std::string& type, QPDFObjectHandle page, const std::string& kids) {
  QPDFObjectHandle e = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructElem >>"));
  e.replaceKey("/S", QPDFObjectHandle::newName("/" + type));
  if (page.isDictionary()) e.replaceKey("/Pg", page);
  if (!kids.empty()) e.replaceKey("/K", QPDFObjectHandle::parse(kids));
  return e;
}

void SetKids(QPDFObjectHandle parent, const std::vector<QPDFObjectHandle>& kids) {
  QPDFObjectHandle list = QPDFObjectHandle::newArray();
  for (QPDFObjectHandle kid : kids) {
    list.appendItem(kid);
    if (kid.isDictionary() && kid.hasKey("/S")) kid.replaceKey("/P", parent);
  }
  parent.replaceKey("/K", list);
}

constexpr int kChainLength = 40;

// Four pages with bookmarks, a thread over pages 1-3 and "Dest-3"; a structure tree of
//   Document: Sect(P page 1 mcid 0, P page 2 [mcid 0, content on page 3]), Sect(Shared page 3,
//   Figure page 4 [its link]), Note (no page, no content), Empty (page 2, no content),
//   Aside(Shared again), Chain
// where Chain holds a chain of elements each naming the next one twice, the last on page 1.
void WriteTaggedDocument(const std::string& path) {
  PdfOptions o;
  o.pages = 4;
  o.links = true;
  o.bookmarks = true;
  o.thread = true;
  WritePdf(path, o);
  QPDF q;
  q.processFile(path.c_str());
  std::vector<QPDFObjectHandle> pages = q.getAllPages();
  QPDFObjectHandle none = QPDFObjectHandle::newNull();
  QPDFObjectHandle p1 = Element(q, "P", pages[0], "0");
  QPDFObjectHandle p2 = Element(q, "P", pages[1], "");
  QPDFObjectHandle mcr = QPDFObjectHandle::parse("<< /Type /MCR /MCID 0 >>");
  mcr.replaceKey("/Pg", pages[2]);
  p2.replaceKey("/K", QPDFObjectHandle::parse("[0]"));
  p2.getKey("/K").appendItem(mcr);
  QPDFObjectHandle shared = Element(q, "Shared", pages[2], "1");
  QPDFObjectHandle figure = Element(q, "Figure", pages[3], "");
  QPDFObjectHandle objr = QPDFObjectHandle::parse("<< /Type /OBJR >>");
  objr.replaceKey("/Obj", pages[3].getKey("/Annots").getArrayItem(0));
  figure.replaceKey("/K", objr);
  QPDFObjectHandle sect1 = Element(q, "Sect", none, ""), sect2 = Element(q, "Sect", none, "");
  SetKids(sect1, {p1, p2});
  SetKids(sect2, {shared, figure});
  QPDFObjectHandle aside = Element(q, "Aside", none, "");
  SetKids(aside, {shared});
  QPDFObjectHandle link = Element(q, "Link", pages[0], "0");
  for (int i = 0; i < kChainLength; ++i) {
    QPDFObjectHandle up = Element(q, "Chain", none, "");
    SetKids(up, {link, link});
    link = up;
  }
  QPDFObjectHandle document = Element(q, "Document", none, "");
  SetKids(document, {sect1, sect2, Element(q, "Note", none, ""), Element(q, "Empty", pages[1], ""), aside, link});
  QPDFObjectHandle tree = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructTreeRoot >>"));
  tree.replaceKey("/K", document);
  document.replaceKey("/P", tree);
  QPDFObjectHandle nums = QPDFObjectHandle::newArray();
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i].replaceKey("/StructParents", QPDFObjectHandle::newInteger(static_cast<long long>(i)));
    nums.appendItem(QPDFObjectHandle::newInteger(static_cast<long long>(i)));
    QPDFObjectHandle list = QPDFObjectHandle::newArray();
    list.appendItem(i == 0 ? p1 : i == 1 ? p2 : i == 2 ? shared : figure);
    nums.appendItem(list);
  }
  QPDFObjectHandle parentTree = QPDFObjectHandle::newDictionary();
  parentTree.replaceKey("/Nums", nums);
  tree.replaceKey("/ParentTree", parentTree);
  p1.replaceKey("/ID", QPDFObjectHandle::newString("first"));
  shared.replaceKey("/ID", QPDFObjectHandle::newString("shared"));
  QPDFObjectHandle ids = QPDFObjectHandle::parse("<< /Names [ (first) null (shared) null ] >>");
  ids.getKey("/Names").setArrayItem(1, p1);
  ids.getKey("/Names").setArrayItem(3, shared);
  tree.replaceKey("/IDTree", ids);
  q.getRoot().replaceKey("/StructTreeRoot", tree);
  const std::string temp = path + ".tmp";
  QPDFWriter w(q, temp.c_str());
  w.write();
  std::filesystem::rename(temp, path);
}

// The structure as types with their kids in brackets; a chain of Chain elements counts its length.
std::string StructureOf(QPDFObjectHandle node) {
  std::string type = node.getKey("/S").isName() ? node.getKey("/S").getName().substr(1) : "";
  if (type == "Chain") {
    int length = 0;
    while (node.getKey("/S").isNameAndEquals("/Chain")) {
      ++length;
      node = node.getKey("/K");
      if (node.isArray()) node = node.getArrayItem(0);
    }
    return "Chain" + std::to_string(length) + "[" + StructureOf(node) + "]";
  }
  QPDFObjectHandle k = node.getKey("/K");
  std::vector<QPDFObjectHandle> kids;
  if (k.isArray()) {
    for (QPDFObjectHandle kid : k.aitems()) kids.push_back(kid);
  } else if (!k.isNull()) {
    kids.push_back(k);
  }
  std::string out = type;
  if (kids.empty()) return out;
  out += "[";
  for (size_t i = 0; i < kids.size(); ++i) {
    if (i > 0) out += ",";
    if (kids[i].isInteger()) {
      out += std::to_string(kids[i].getIntValue());
    } else if (kids[i].getKey("/Type").isNameAndEquals("/MCR")) {
      out += "mcr";
    } else if (kids[i].getKey("/Type").isNameAndEquals("/OBJR")) {
      out += "objr";
    } else {
      out += StructureOf(kids[i]);
    }
  }
  return out + "]";
}

// What a part holds beside its page, in one line per kind.
std::string Summary(const std::string& bytes) {
  QPDF q;
  q.processMemoryFile("part", bytes.data(), bytes.size());
  std::string outline;
  std::function<void(std::vector<QPDFOutlineObjectHelper>)> walk = [&](auto items) {
    for (auto& item : items) {
      outline += item.getTitle();
      if (!item.getDestPage().isPageObject()) outline += "(dead)";
      if (!item.getKids().empty()) {
        outline += "[";
        walk(item.getKids());
        outline += "]";
      }
      outline += ";";
    }
  };
  QPDFOutlineDocumentHelper outlines(q);
  walk(outlines.getTopLevelOutlines());
  QPDFObjectHandle root = q.getRoot();
  const int threads = root.getKey("/Threads").isArray() ? root.getKey("/Threads").getArrayNItems() : 0;
  QPDFObjectHandle dests = root.getKey("/Names").getKey("/Dests").getKey("/Names");
  std::string named;
  for (int i = 0; dests.isArray() && i < dests.getArrayNItems(); i += 2) named += dests.getArrayItem(i).getUTF8Value() + ";";
  QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
  QPDFObjectHandle nums = tree.getKey("/ParentTree").getKey("/Nums");
  std::string parents;
  for (int i = 0; nums.isArray() && i < nums.getArrayNItems(); i += 2) {
    QPDFObjectHandle element = nums.getArrayItem(i + 1).getArrayItem(0);
    QPDFObjectHandle type = element.isDictionary() ? element.getKey("/S") : QPDFObjectHandle::newNull();
    parents += std::to_string(nums.getArrayItem(i).getIntValue()) + ":" + (type.isName() ? type.getName() : "none") + ";";
  }
  QPDFObjectHandle ids = tree.getKey("/IDTree").getKey("/Names");
  std::string idNames;
  for (int i = 0; ids.isArray() && i < ids.getArrayNItems(); i += 2) idNames += ids.getArrayItem(i).getUTF8Value() + ";";
  QPDFObjectHandle top = tree.getKey("/K");
  if (top.isArray() && top.getArrayNItems() == 1) top = top.getArrayItem(0);
  return "outline=" + outline + "\nthreads=" + std::to_string(threads) + "\ndests=" + named +
         "\nstructure=" + StructureOf(top) + "\nparents=" + parents + "\nids=" + idNames + "\n";
}

// Each page of source as a document of its own, with what the source holds beside its pages.
std::vector<std::string> SplitIntoPages(PDDoc source, bool oneIndex) {
  std::vector<std::string> parts;
  if (oneIndex) PDDocBeginCopiesFrom(source);
  for (int i = 0; i < PDDocGetNumPages(source); ++i) {
    layer::DocHolder part(PDDocCreate());
    PDDocInsertPages(part.get(), PDBeforeFirstPage, source, i, 1, 0, nullptr, nullptr, nullptr, nullptr);
    PDDocCopyDocumentLevel(part.get(), source);
    parts.push_back(PDDocSaveToMemory(part.get()));
  }
  if (oneIndex) PDDocEndCopiesFrom(source);
  return parts;
}

TEST(PDDocCopyDocumentLevel, EachPartKeepsWhatLeadsToItsPage) {
  TempFolder dir;
  WriteTaggedDocument(dir / "tagged.pdf");
  ASSERT_TRUE(QpdfCheckOk(dir / "tagged.pdf"));
  layer::DocHolder source(layer::OpenDoc(dir / "tagged.pdf"));
  ASSERT_NE(source.get(), nullptr);
  const std::string chain = "Chain" + std::to_string(kChainLength) + "[Link[0]]";
  const std::string expected[] = {
      "outline=Bookmark 1;Section 1;\nthreads=1\ndests=\nstructure=Document[Sect[P[0]],Note," + chain +
          "]\nparents=0:/P;\nids=first;\n",
      "outline=Bookmark 2;Section 2;\nthreads=1\ndests=\nstructure=Document[Sect[P[0]],Note,Empty]\nparents=1:/P;\n"
      "ids=\n",
      // P's own page is left out: its content on page 3 stays, under P without a page.
      "outline=Bookmark 3;Chapter;\nthreads=1\ndests=Dest-3;\nstructure=Document[Sect[P[mcr]],Sect[Shared[1]],Note]\n"
      "parents=2:/Shared;\nids=shared;\n",
      // The link of page 4 leads to page 1, which is left out: the Figure that held only the link goes too.
      "outline=Bookmark 4;\nthreads=0\ndests=\nstructure=Document[Note]\nparents=3:none;\nids=\n",
  };
  for (bool oneIndex : {true, false}) {
    SCOPED_TRACE(oneIndex ? "one index" : "an index per part");
    std::vector<std::string> parts;
    ASSERT_EQ(PDFLTry([&] { parts = SplitIntoPages(source.get(), oneIndex); }), kASErrNone);
    ASSERT_EQ(parts.size(), 4u);
    for (size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const std::string file = dir / ("part" + std::to_string(i + 1) + ".pdf");
      WriteBytes(file, parts[i]);
      std::string report;
      EXPECT_TRUE(QpdfCheckOk(file, "", &report)) << report;
      EXPECT_EQ(Summary(parts[i]), expected[i]);
    }
  }
}

}  // namespace
