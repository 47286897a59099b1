// Page operations keep what the document had: its document level, its protection, exact page boxes;
// damaged page trees and documents without pages. Outputs are read back with qpdf and pdftotext.
#include "PDFDocument.h"

#include "Messages.h"

#include "../support/PdfFixtures.h"
#include "PageOperationsSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

using namespace fixtures;

namespace {

using pagetests::Ranges;
using pagetests::U;

// Bookmarks ("title@page", children in brackets), page labels ("index:style:prefix:start") and
// attachment names of a file, as qpdf's JSON report shows them.
std::string QpdfSummary(const std::string& path, const std::string& password = "") {
  const std::string script =
      "import json,sys\n"
      "d=json.load(sys.stdin)\n"
      "def o(items):\n"
      "  return ','.join(i['title']+'@'+str(i['destpageposfrom1'])+('['+o(i['kids'])+']' if i['kids'] else '') "
      "for i in items)\n"
      "def lab(l):\n"
      "  d=l['label']\n"
      "  return '%d:%s:%s:%s'%(l['index'],d.get('/S',''),d.get('/P','').replace('u:',''),d.get('/St',1))\n"
      "print('outline=' + o(d['outlines']))\n"
      "print('labels=' + ' '.join(lab(l) for l in d['pagelabels']))\n"
      "print('files=' + ' '.join(sorted(d['attachments'])))\n";
  const std::string scriptPath = path + ".summary.py";
  WriteBytes(scriptPath, script);
  std::string out;
  const std::string pw = password.empty() ? "" : " --password=" + Quote(password);
  Run("qpdf --json=2 --json-key=outlines --json-key=pagelabels --json-key=attachments" + pw + " " + Quote(path) +
          " | /usr/bin/python3 " + Quote(scriptPath),
      &out);
  return out;
}

// Adds to a fixture what the page operations must carry over: page labels i, ii, A-1, A-2, A-3, the
// language, mark information, an output intent, a layer, viewer preferences and page mode, an
// opening view on page 4, and a structure tree with one paragraph per page.
void AddDocumentLevel(const std::string& path) {
  QPDF q;
  q.processFile(path.c_str());
  QPDFObjectHandle root = q.getRoot();
  std::vector<QPDFObjectHandle> pages = q.getAllPages();
  root.replaceKey("/PageLabels", QPDFObjectHandle::parse("<< /Nums [ 0 << /S /r >> 2 << /S /D /P (A-) >> ] >>"));
  root.replaceKey("/Lang", QPDFObjectHandle::newString("de-CH"));
  root.replaceKey("/MarkInfo", QPDFObjectHandle::parse("<< /Marked true >>"));
  root.replaceKey("/OutputIntents",
                  QPDFObjectHandle::parse("[ << /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >> ]"));
  QPDFObjectHandle layer = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Notes) >>"));
  QPDFObjectHandle oc = QPDFObjectHandle::parse("<< /OCGs [] /D << /ON [] >> >>");
  oc.getKey("/OCGs").appendItem(layer);
  oc.getKey("/D").getKey("/ON").appendItem(layer);
  root.replaceKey("/OCProperties", oc);
  root.replaceKey("/ViewerPreferences", QPDFObjectHandle::parse("<< /DisplayDocTitle true >>"));
  root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
  QPDFObjectHandle open = QPDFObjectHandle::newArray();
  open.appendItem(pages[3]);
  open.appendItem(QPDFObjectHandle::newName("/Fit"));
  root.replaceKey("/OpenAction", open);

  QPDFObjectHandle tree = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructTreeRoot >>"));
  QPDFObjectHandle document = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructElem /S /Document >>"));
  document.replaceKey("/P", tree);
  QPDFObjectHandle paragraphs = QPDFObjectHandle::newArray();
  QPDFObjectHandle nums = QPDFObjectHandle::newArray();
  for (size_t i = 0; i < pages.size(); ++i) {
    QPDFObjectHandle p = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructElem /S /P /K 0 >>"));
    p.replaceKey("/P", document);
    p.replaceKey("/Pg", pages[i]);
    p.replaceKey("/T", QPDFObjectHandle::newString("Paragraph " + std::to_string(i + 1)));
    paragraphs.appendItem(p);
    pages[i].replaceKey("/StructParents", QPDFObjectHandle::newInteger(static_cast<long long>(i)));
    nums.appendItem(QPDFObjectHandle::newInteger(static_cast<long long>(i)));
    QPDFObjectHandle list = QPDFObjectHandle::newArray();
    list.appendItem(p);
    nums.appendItem(list);
  }
  document.replaceKey("/K", paragraphs);
  tree.replaceKey("/K", document);
  QPDFObjectHandle parentTree = QPDFObjectHandle::newDictionary();
  parentTree.replaceKey("/Nums", nums);
  tree.replaceKey("/ParentTree", parentTree);
  root.replaceKey("/StructTreeRoot", tree);
  const std::string temp = path + ".tmp";
  QPDFWriter w(q, temp.c_str());
  w.write();
  std::filesystem::rename(temp, path);
}

// The titles of the structure elements under the document element, in order.
std::vector<std::string> ParagraphTitles(QPDF& q) {
  std::vector<std::string> titles;
  QPDFObjectHandle k = q.getRoot().getKey("/StructTreeRoot").getKey("/K");
  if (k.isArray() && k.getArrayNItems() == 1) k = k.getArrayItem(0);
  QPDFObjectHandle kids = k.getKey("/K");
  if (!kids.isArray()) {
    QPDFObjectHandle one = QPDFObjectHandle::newArray();
    if (kids.isDictionary()) one.appendItem(kids);
    kids = one;
  }
  for (QPDFObjectHandle kid : kids.aitems()) {
    titles.push_back(kid.getKey("/T").getUTF8Value());
    EXPECT_TRUE(kid.getKey("/Pg").isPageObject()) << titles.back();
  }
  return titles;
}

// Tags the link of page 1 (to page 5): a Link element holds it through an object reference, and the
// parent tree names that element under the link's own key, 10.
void TagFirstLink(const std::string& path) {
  QPDF q;
  q.processFile(path.c_str());
  QPDFObjectHandle first = q.getAllPages()[0];
  QPDFObjectHandle annot = first.getKey("/Annots").getArrayItem(0);
  annot.replaceKey("/StructParent", QPDFObjectHandle::newInteger(10));
  QPDFObjectHandle tree = q.getRoot().getKey("/StructTreeRoot");
  QPDFObjectHandle document = tree.getKey("/K");
  QPDFObjectHandle link = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructElem /S /Link /T (Link) >>"));
  link.replaceKey("/P", document);
  link.replaceKey("/Pg", first);
  QPDFObjectHandle objr = QPDFObjectHandle::parse("<< /Type /OBJR >>");
  objr.replaceKey("/Obj", annot);
  link.replaceKey("/K", objr);
  document.getKey("/K").appendItem(link);
  QPDFObjectHandle nums = tree.getKey("/ParentTree").getKey("/Nums");
  nums.appendItem(QPDFObjectHandle::newInteger(10));
  nums.appendItem(link);
  const std::string temp = path + ".tmp";
  QPDFWriter w(q, temp.c_str());
  w.write();
  std::filesystem::rename(temp, path);
}

// From qpdf's JSON report of every object: the link annotations on pages and those on none, what each
// object reference of the structure leads to, and the keys of the parent tree.
std::string LinkSummary(const std::string& path) {
  const std::string script =
      "import json,sys\n"
      "objs=json.load(sys.stdin)['qpdf'][1]\n"
      "def get(v):\n"
      "  if isinstance(v,str) and v.endswith(' R'):\n"
      "    o=objs.get('obj:'+v)\n"
      "    return None if o is None else o.get('value', o.get('stream',{}).get('dict'))\n"
      "  return v\n"
      "onpages=set()\n"
      "for k,o in objs.items():\n"
      "  v=o.get('value')\n"
      "  if isinstance(v,dict) and v.get('/Type')=='/Page':\n"
      "    onpages.update(a for a in (get(v.get('/Annots')) or []))\n"
      "links=[k[4:] for k,o in objs.items() if isinstance(o.get('value'),dict) and o['value'].get('/Subtype')=='/Link']\n"
      "refs=[]\n"
      "def walk(v,seen):\n"
      "  if isinstance(v,list):\n"
      "    for x in v: walk(x,seen)\n"
      "  elif isinstance(v,dict):\n"
      "    if v.get('/Type')=='/OBJR':\n"
      "      t=v.get('/Obj')\n"
      "      refs.append('missing' if get(t) is None else 'page' if t in onpages else 'orphan')\n"
      "    for x in v.values(): walk(x,seen)\n"
      "  elif isinstance(v,str) and v.endswith(' R') and v not in seen:\n"
      "    seen.add(v)\n"
      "    walk(get(v),seen)\n"
      "root=get(objs['trailer']['value']['/Root'])\n"
      "st=get(root.get('/StructTreeRoot')) or {}\n"
      "walk(st.get('/K'),set())\n"
      "nums=get((get(st.get('/ParentTree')) or {}).get('/Nums')) or []\n"
      "print('links=%d orphans=%d objr=%s parents=%s' % (len([l for l in links if l in onpages]),"
      " len([l for l in links if l not in onpages]), ','.join(refs), ','.join(str(n) for n in nums[0::2])))\n";
  const std::string scriptPath = path + ".links.py";
  WriteBytes(scriptPath, script);
  std::string out;
  Run("qpdf --json=2 --json-key=qpdf " + Quote(path) + " | /usr/bin/python3 " + Quote(scriptPath), &out);
  return out;
}

struct PasswordAnswers {
  std::vector<std::u16string> answers;
  int calls = 0;
};

bool AnswerPasswords(std::u16string* password, const char16_t*, void* data) {
  auto* a = static_cast<PasswordAnswers*>(data);
  if (*password == u"ERROR") return false;
  if (a->calls >= static_cast<int>(a->answers.size())) return false;
  *password = a->answers[a->calls++];
  return true;
}

// Every output must pass qpdf's check; returns its page markers.
std::vector<int> Checked(const std::string& path, const std::string& password = "") {
  std::string report;
  EXPECT_TRUE(QpdfCheckOk(path, password, &report)) << path << "\n" << report;
  return PageMarkers(path, password);
}

class PageOperationsKeep : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfOptions five;
    five.pages = 5;
    five.links = true;
    five.bookmarks = true;
    five.attachment = true;
    five.metadata = true;
    five.title = "Five";
    five.author = "Ann";
    WritePdf(dir / "five.pdf", five);
    AddDocumentLevel(dir / "five.pdf");
    ASSERT_TRUE(doc.Open(U(dir / "five.pdf").c_str(), nullptr));
  }

  TempFolder dir;
  PDFDocument doc;
};

}  // namespace

TEST_F(PageOperationsKeep, DocumentLevelFollowsTheWrittenPages) {
  auto r = Ranges(u"2-3");
  ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), 1, r.data())) << doc.GetLastError();
  ASSERT_TRUE(doc.DeletePages(U(dir / "del.pdf").c_str(), 1, r.data())) << doc.GetLastError();
  std::u16string names;
  ASSERT_TRUE(doc.SplitEveryNPages(U(dir.path()).c_str(), 3, &names)) << doc.GetLastError();
  PdfOptions two;
  two.pages = 2;
  WritePdf(dir / "two.pdf", two);
  std::vector<PageRange> all{{1, 0}};
  ASSERT_TRUE(doc.InsertPages(U(dir / "ins.pdf").c_str(), U(dir / "two.pdf").c_str(), 1, all.data(), 1))
      << doc.GetLastError();

  struct Case {
    std::string file;
    std::vector<int> markers;
    std::string summary;
    std::vector<std::string> paragraphs;
    bool openAction;
  };
  const Case cases[] = {
      {"ex.pdf", {2, 3},
       "outline=Bookmark 2@1,Bookmark 3@2,Chapter@2[Section 2@1]\nlabels=0:/r::2 1:/D:A-:1\nfiles=note.txt\n",
       {"Paragraph 2", "Paragraph 3"}, false},
      {"del.pdf", {1, 4, 5},
       "outline=Bookmark 1@1,Bookmark 4@2,Bookmark 5@3,Section 1@1\nlabels=0:/r::1 1:/D:A-:2\nfiles=note.txt\n",
       {"Paragraph 1", "Paragraph 4", "Paragraph 5"}, true},
      {"five_page[4-5].pdf", {4, 5}, "outline=Bookmark 4@1,Bookmark 5@2\nlabels=0:/D:A-:2\nfiles=note.txt\n",
       {"Paragraph 4", "Paragraph 5"}, true},
      // The inserted pages have labels of their own place; the rest keep theirs.
      {"ins.pdf", {1, 1, 2, 2, 3, 4, 5},
       "outline=Bookmark 1@1,Bookmark 2@4,Bookmark 3@5,Bookmark 4@6,Bookmark 5@7,Chapter@5[Section 1@1,Section 2@4]\n"
       "labels=0:/r::1 1:/D::2 3:/r::2 4:/D:A-:1\nfiles=note.txt\n",
       {"Paragraph 1", "Paragraph 2", "Paragraph 3", "Paragraph 4", "Paragraph 5"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Checked(dir / c.file), c.markers);
    EXPECT_EQ(QpdfSummary(dir / c.file), c.summary);
    QPDF q;
    q.processFile((dir / c.file).c_str());
    QPDFObjectHandle root = q.getRoot();
    EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Five");
    EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Author").getUTF8Value(), "Ann");
    EXPECT_TRUE(root.getKey("/Metadata").isStream());
    EXPECT_EQ(root.getKey("/Lang").getUTF8Value(), "de-CH");
    EXPECT_TRUE(root.getKey("/MarkInfo").getKey("/Marked").getBoolValue());
    EXPECT_EQ(root.getKey("/OutputIntents").getArrayItem(0).getKey("/S").getName(), "/GTS_PDFA1");
    EXPECT_EQ(root.getKey("/OCProperties").getKey("/OCGs").getArrayItem(0).getKey("/Name").getUTF8Value(), "Notes");
    EXPECT_TRUE(root.getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue());
    EXPECT_EQ(root.getKey("/PageMode").getName(), "/UseOutlines");
    // The opening view is kept when its page is; it never leads to a page left out.
    EXPECT_EQ(root.hasKey("/OpenAction"), c.openAction);
    if (c.openAction) {
      EXPECT_TRUE(root.getKey("/OpenAction").getArrayItem(0).isPageObject());
    }
    EXPECT_EQ(ParagraphTitles(q), c.paragraphs);
    QPDFObjectHandle nums = root.getKey("/StructTreeRoot").getKey("/ParentTree").getKey("/Nums");
    EXPECT_EQ(nums.getArrayNItems(), static_cast<int>(2 * c.paragraphs.size()));
  }
}

// A merge keeps what applies to its pages: each input's page labels on its pages, every input's
// attachments, the first input's information, metadata, language, settings and structure.
TEST_F(PageOperationsKeep, MergeCarriesTheDocumentLevelOver) {
  PdfOptions other;
  other.pages = 2;
  other.attachment = true;
  other.title = "Other";
  WritePdf(dir / "other.pdf", other);
  const std::u16string five = U(dir / "five.pdf"), second = U(dir / "other.pdf");
  const std::vector<PageRange> middle = Ranges(u"2-3"), last = Ranges(u"5");
  const std::vector<PageRange> all{{1, 0}};
  MergeItem items[3] = {{five.c_str(), 1, middle.data()}, {second.c_str(), 1, all.data()}, {five.c_str(), 1, last.data()}};
  PDFDocument merger;
  ASSERT_TRUE(merger.MergeFiles(U(dir / "merged.pdf").c_str(), items, 3)) << merger.GetLastError();
  EXPECT_EQ(Checked(dir / "merged.pdf"), (std::vector<int>{2, 3, 1, 2, 5}));
  const std::string summary = QpdfSummary(dir / "merged.pdf");
  EXPECT_NE(summary.find("labels=0:/r::2 1:/D:A-:1 2:/D::1 4:/D:A-:3\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("files=note.txt note.txt (2)\n"), std::string::npos) << summary;
  QPDF q;
  q.processFile((dir / "merged.pdf").c_str());
  QPDFObjectHandle root = q.getRoot();
  EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Five");
  EXPECT_TRUE(root.getKey("/Metadata").isStream());
  EXPECT_EQ(root.getKey("/Lang").getUTF8Value(), "de-CH");
  EXPECT_TRUE(root.getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue());
  EXPECT_TRUE(root.getKey("/MarkInfo").getKey("/Marked").getBoolValue());
  EXPECT_EQ(ParagraphTitles(q), (std::vector<std::string>{"Paragraph 2", "Paragraph 3"}));
  // pdfinfo reads the labels and the attachments as well.
  std::string detach;
  EXPECT_EQ(testsupport::Run("pdfdetach -list " + Quote(dir / "merged.pdf"), &detach), 0);
  EXPECT_NE(detach.find("2 embedded files"), std::string::npos) << detach;
}

TEST_F(PageOperationsKeep, LinksToPagesLeftOutAreNotWritten) {
  // Page 1 links to page 5, page 5 to page 1, page 2 to page 3 (named).
  auto r = Ranges(u"1-2");
  ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), 1, r.data()));
  std::u16string names;
  ASSERT_TRUE(doc.SplitToSinglePages(U(dir.path()).c_str(), 1, Ranges(u"1").data(), &names));
  for (const std::string file : {"ex.pdf", "five_page[1].pdf"}) {
    SCOPED_TRACE(file);
    Checked(dir / file);
    QPDF q;
    q.processFile((dir / file).c_str());
    for (QPDFObjectHandle page : q.getAllPages()) {
      QPDFObjectHandle annots = page.getKey("/Annots");
      if (!annots.isArray()) continue;
      for (QPDFObjectHandle a : annots.aitems()) {
        QPDFObjectHandle dest = a.hasKey("/Dest") ? a.getKey("/Dest") : a.getKey("/A").getKey("/D");
        EXPECT_TRUE(dest.isArray() && dest.getArrayItem(0).isPageObject()) << dest.unparse();
      }
    }
  }
  // The links among kept pages stay (none of them is left here but the named one from page 2 to 3).
  ASSERT_TRUE(doc.ExtractPages(U(dir / "ex23.pdf").c_str(), 1, Ranges(u"2-3").data()));
  QPDF q;
  q.processFile((dir / "ex23.pdf").c_str());
  QPDFObjectHandle first = q.getAllPages()[0];
  ASSERT_TRUE(first.getKey("/Annots").isArray());
  EXPECT_EQ(first.getKey("/Annots").getArrayNItems(), 1);
}

// A tagged link to a page left out goes with its object reference and its parent tree entry: nothing
// in the output leads to it. A link that stays keeps both.
TEST_F(PageOperationsKeep, TaggedLinksLeftOutLeaveNothingBehind) {
  doc.Close();
  TagFirstLink(dir / "five.pdf");
  ASSERT_TRUE(doc.Open(U(dir / "five.pdf").c_str(), nullptr)) << doc.GetLastError();
  ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), 1, Ranges(u"1-2").data())) << doc.GetLastError();
  ASSERT_TRUE(doc.ExtractPages(U(dir / "all.pdf").c_str(), 1, Ranges(u"1-5").data())) << doc.GetLastError();
  ASSERT_TRUE(doc.DeletePages(U(dir / "del.pdf").c_str(), 1, Ranges(u"2-4").data())) << doc.GetLastError();
  std::u16string names;
  ASSERT_TRUE(doc.SplitToSinglePages(U(dir.path()).c_str(), 1, Ranges(u"1").data(), &names)) << doc.GetLastError();
  const std::pair<std::string, std::string> cases[] = {
      // Page 2's link leads to page 3 and goes too.
      {"ex.pdf", "links=0 orphans=0 objr= parents=0,1\n"},
      {"five_page[1].pdf", "links=0 orphans=0 objr= parents=0\n"},
      {"all.pdf", "links=3 orphans=0 objr=page parents=0,1,2,3,4,10\n"},
      {"del.pdf", "links=2 orphans=0 objr=page parents=0,4,10\n"},
  };
  for (const auto& [file, summary] : cases) {
    SCOPED_TRACE(file);
    Checked(dir / file);
    EXPECT_EQ(LinkSummary(dir / file), summary);
  }
}

TEST(PageOperationsProtection, OutputsKeepTheSourcesProtection) {
  TempFolder dir;
  struct Case {
    int revision;
    std::string user, owner;
  };
  const Case cases[] = {{3, "", "boss"}, {4, "open", "boss"}, {6, "öffnen", "chef"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revision);
    PdfOptions o;
    o.pages = 3;
    o.revision = c.revision;
    o.userPassword = c.user;
    o.ownerPassword = c.owner;
    o.allowPrint = false;
    const std::string in = dir / ("in" + std::to_string(c.revision) + ".pdf");
    WritePdf(in, o);
    PasswordAnswers answers{{U(c.user)}};
    PDFDocument doc;
    doc.SetPasswordCallback(AnswerPasswords, &answers);
    ASSERT_TRUE(doc.Open(U(in).c_str(), nullptr));
    const std::string before = ShowEncryption(in, c.owner);
    const std::string ex = dir / ("ex" + std::to_string(c.revision) + ".pdf");
    ASSERT_TRUE(doc.ExtractPages(U(ex).c_str(), 1, Ranges(u"2-3").data())) << doc.GetLastError();
    // Same handler, key, permissions, and both passwords still work.
    EXPECT_EQ(ShowEncryption(ex, c.owner), before);
    EXPECT_EQ(ShowEncryption(ex, c.user), ShowEncryption(in, c.user));
    EXPECT_EQ(Checked(ex, c.user), (std::vector<int>{2, 3}));
    // A merge keeps the first document's protection.
    PdfOptions plain;
    WritePdf(dir / "plain.pdf", plain);
    const std::u16string p0 = U(in), p1 = U(dir / "plain.pdf");
    const PageRange all{1, 0};
    MergeItem items[2] = {{p0.c_str(), 1, &all}, {p1.c_str(), 1, &all}};
    PDFDocument merger;
    merger.SetPasswordCallback(AnswerPasswords, &answers);
    answers.calls = 0;
    const std::string merged = dir / ("merged" + std::to_string(c.revision) + ".pdf");
    ASSERT_TRUE(merger.MergeFiles(U(merged).c_str(), items, 2)) << merger.GetLastError();
    EXPECT_EQ(ShowEncryption(merged, c.owner), before);
    EXPECT_EQ(Checked(merged, c.user), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  }
}

TEST(PageOperationsProtection, ChangingSecurityNeedsTheOwnerPassword) {
  TempFolder dir;
  PdfOptions o;
  o.revision = 4;
  o.ownerPassword = "boss";
  o.allowPrint = false;
  WritePdf(dir / "owner.pdf", o);
  const std::string before = ReadBytes(dir / "owner.pdf");

  // Opens without a word; changing its security asks for the owner password, three times, then gives up.
  PasswordAnswers wrong{{u"x", u"y", u"z"}};
  PDFDocument doc;
  doc.SetPasswordCallback(AnswerPasswords, &wrong);
  ASSERT_TRUE(doc.Open(U(dir / "owner.pdf").c_str(), nullptr));
  EXPECT_EQ(wrong.calls, 0);
  EXPECT_FALSE(doc.SaveWithSecurity(U(dir / "new.pdf").c_str(), "", "mine", PdfEncryptionAES_128, true, true, true,
                                    true, true, true));
  EXPECT_EQ(wrong.calls, 3);
  EXPECT_NE(doc.GetLastError().find("owner password"), std::string::npos) << doc.GetLastError();
  EXPECT_FALSE(doc.SaveWithSecurity(U(dir / "new.pdf").c_str(), "", "", PdfEncryptionNone, true, true, true, true,
                                    true, true));
  EXPECT_FALSE(Exists(dir / "new.pdf"));
  EXPECT_EQ(ReadBytes(dir / "owner.pdf"), before);

  // With it, the change is made.
  PasswordAnswers right{{u"boss"}};
  doc.SetPasswordCallback(AnswerPasswords, &right);
  ASSERT_TRUE(doc.SaveWithSecurity(U(dir / "new.pdf").c_str(), "", "mine", PdfEncryptionAES_128, true, true, true,
                                   true, true, true))
      << doc.GetLastError();
  EXPECT_NE(ShowEncryption(dir / "new.pdf", "mine").find("print high resolution: allowed"), std::string::npos);
  EXPECT_EQ(right.calls, 1);

  // A document that asked for its open password asks nothing more.
  o.userPassword = "open";
  WritePdf(dir / "both.pdf", o);
  PasswordAnswers user{{u"open"}};
  PDFDocument both;
  both.SetPasswordCallback(AnswerPasswords, &user);
  ASSERT_TRUE(both.Open(U(dir / "both.pdf").c_str(), nullptr));
  ASSERT_TRUE(both.SaveWithSecurity(U(dir / "none.pdf").c_str(), "", "", PdfEncryptionNone, true, true, true, true,
                                    true, true));
  EXPECT_EQ(user.calls, 1);
  EXPECT_EQ(Checked(dir / "none.pdf"), Seq(1, 3));
}

// A page tree with numbers, strings, nulls and a reference to a missing object among /Kids, and a
// page of 40,000 x 50,000 points placed at 50,000 with a crop box of fractions finer than 1/65536.
TEST(PageOperationsDamage, OnlyPagesAreCountedAndBoxesAreExact) {
  TempFolder dir;
  PdfOptions o;
  o.pages = 3;
  o.author = "Ann";
  WritePdf(dir / "src.pdf", o);
  {
    QPDF q;
    q.processFile((dir / "src.pdf").c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    pages[1].replaceKey("/MediaBox", QPDFObjectHandle::parse("[50000 50000 90000 100000]"));
    pages[1].replaceKey("/CropBox", QPDFObjectHandle::parse("[50000.000001 50000.25 89999.5 99999.999999]"));
    pages[1].getKey("/Contents").replaceStreamData("BT /F1 14 Tf 50060 50200 Td (MARKER-PAGE-2) Tj ET",
                                                   QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    const std::string path = dir / "big.pdf";  // the writer keeps the name, not a copy
    QPDFWriter w(q, path.c_str());
    w.setQDFMode(true);
    w.write();
  }
  // Junk among the kids, written into the uncompressed file, whose cross-reference table qpdf's fix-qdf
  // then mends: qpdf itself would count four more pages.
  std::string bytes = ReadBytes(dir / "big.pdf");
  const size_t kids = bytes.find("/Kids [");
  ASSERT_NE(kids, std::string::npos);
  const size_t info = bytes.find("/Author");
  ASSERT_NE(info, std::string::npos);
  const size_t objStart = bytes.rfind(" 0 obj", info);
  const std::string infoNumber = bytes.substr(bytes.rfind('\n', objStart) + 1, objStart - bytes.rfind('\n', objStart) - 1);
  bytes.insert(kids + 7, " 7 (text) null 999 0 R " + infoNumber + " 0 R ");
  WriteBytes(dir / "junk-qdf.pdf", bytes);
  ASSERT_EQ(testsupport::Run("fix-qdf " + Quote(dir / "junk-qdf.pdf") + " > " + Quote(dir / "junk.pdf")), 0);
  std::string pdfinfo;
  ASSERT_EQ(testsupport::Run("pdfinfo " + Quote(dir / "junk.pdf"), &pdfinfo), 0);
  ASSERT_NE(pdfinfo.find("Pages:           3"), std::string::npos) << pdfinfo;

  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(dir / "junk.pdf").c_str(), nullptr)) << doc.GetLastError();
  EXPECT_EQ(doc.GetPageCount(), 3);
  ASSERT_TRUE(doc.ExtractPages(U(dir / "all.pdf").c_str(), 1, Ranges(u"1-3").data())) << doc.GetLastError();
  EXPECT_EQ(Checked(dir / "all.pdf"), Seq(1, 3));
  QPDF q;
  q.processFile((dir / "all.pdf").c_str());
  std::vector<QPDFObjectHandle> pages = q.getAllPages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].getKey("/MediaBox").unparse(), "[ 50000.000001 50000.25 89999.5 99999.999999 ]");
  EXPECT_EQ(pages[0].getKey("/MediaBox").unparse(), "[ 0 0 300 400 ]");
}

// A document without pages says so; one whose pages were lost to damage says it is damaged.
TEST(PageOperationsDamage, ADocumentWithoutPagesSaysSo) {
  TempFolder dir;
  {
    QPDF q;
    q.emptyPDF();
    const std::string path = dir / "empty.pdf";  // the writer keeps the name, not a copy
    QPDFWriter w(q, path.c_str());
    w.write();
  }
  const std::string lost = dir / "lost.pdf";
  WriteBytes(lost, ReadBytes(std::string(PAGEOPS_CORPUS) + "/pages_lost_in_loop.pdf"));
  PdfOptions o;
  WritePdf(dir / "other.pdf", o);
  const std::pair<std::string, std::string> documents[] = {
      {dir / "empty.pdf", dir / "empty.pdf" + " has no pages"},
      {lost, lost + " is damaged: none of its pages could be recovered"}};
  for (const auto& [source, says] : documents) {
    SCOPED_TRACE(source);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr)) << doc.GetLastError();
    EXPECT_EQ(doc.GetPageCount(), 0);
    std::vector<PageRange> all{{1, 0}};
    std::u16string names;
    const std::u16string folder = U(dir.path()), out = U(dir / "out.pdf"), other = U(dir / "other.pdf");
    const std::function<bool()> operations[] = {
        [&] { return doc.ExtractPages(out.c_str(), 1, all.data()); },
        [&] { return doc.DeletePages(out.c_str(), 1, Ranges(u"1").data()); },
        [&] { return doc.SplitToSinglePages(folder.c_str(), 1, all.data(), &names); },
        [&] { return doc.SplitOddPages(folder.c_str(), &names); },
        [&] { return doc.SplitEvenPages(folder.c_str(), &names); },
        [&] { return doc.SplitEveryNPages(folder.c_str(), 2, &names); },
        [&] { return doc.InsertPages(out.c_str(), other.c_str(), 1, all.data(), 1); },
        [&] {
          return doc.SaveWithSecurity(out.c_str(), "a", "b", PdfEncryptionAES_128, true, true, true, true, true, true);
        },
        // Conversions say the same, not that no document is open.
        [&] { return doc.ConvertToText(U(dir / "out.txt").c_str(), 1, all.data()); },
        [&] { return doc.ConvertToRtf(U(dir / "out.rtf").c_str(), 1, all.data()); },
        [&] { return doc.ConvertToDoc(U(dir / "out.doc").c_str(), 1, all.data()); },
        [&] { return doc.ConvertToXls(U(dir / "out.xls").c_str(), 1, all.data()); },
        [&] { return doc.ConvertToEpub(U(dir / "out.epub").c_str(), 1, all.data()); },
        [&] { return doc.ConvertToMobi(U(dir / "out.mobi").c_str(), 1, all.data()); },
        [&] { return doc.ConvertToHtml(U(dir / "out.htm").c_str(), 1, all.data(), 0, false); },
        [&] {
          std::u16string first;
          return doc.SavePagesAsImages(folder.c_str(), &first, 2, 1, all.data(), 0, false, nullptr, false, 0);
        },
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(operations[i]());
      EXPECT_EQ(doc.GetLastError(), says);
    }
    // A merge names the item.
    const std::u16string item = U(source);
    MergeItem items[2] = {{other.c_str(), 1, all.data()}, {item.c_str(), 1, all.data()}};
    PDFDocument merger;
    EXPECT_FALSE(merger.MergeFiles(out.c_str(), items, 2));
    EXPECT_EQ(merger.GetLastError(), says);
  }
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"empty.pdf", "lost.pdf", "other.pdf"}));
}

namespace {

const std::string kCorpus = PAGEOPS_CORPUS;

// Every node of the page tree counts the pages below it.
bool CountsAgreeWithKids(QPDFObjectHandle node, int64_t* pages) {
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (!kids.isArray()) {
    *pages = 1;
    return true;
  }
  int64_t total = 0;
  for (QPDFObjectHandle kid : kids.aitems()) {
    int64_t below = 0;
    if (!CountsAgreeWithKids(kid, &below)) return false;
    total += below;
  }
  *pages = total;
  return node.getKey("/Count").isInteger() && node.getKey("/Count").getIntValue() == total;
}

// The /Length of the file's encryption dictionary; -1 when it has none.
int EncryptionLength(const std::string& path, const std::string& password) {
  QPDF q;
  q.processFile(path.c_str(), password.c_str());
  QPDFObjectHandle length = q.getTrailer().getKey("/Encrypt").getKey("/Length");
  return length.isInteger() ? length.getIntValueAsInt() : -1;
}

std::string PdfinfoPages(const std::string& path, const std::string& password = "") {
  std::string out;
  const std::string pw = password.empty() ? "" : " -upw " + Quote(password);
  Run("pdfinfo" + pw + " " + Quote(path) + " | grep '^Pages:' | tr -s ' '", &out);
  return out;
}

}  // namespace

// RC4 security of version 2 without /Length: a 40-bit key by default, which qpdf refuses to assume,
// and a 128-bit key, which qpdf opens with a length of its own but would write as /Length 0. Every
// output opens with the source's password in qpdf, poppler and MuPDF, and says how long its key is.
TEST(PageOperationsProtection, EncryptionWithoutKeyLength) {
  TempFolder dir;
  PdfOptions plain;
  plain.pages = 1;
  WritePdf(dir / "plain.pdf", plain);
  struct Case {
    std::string file, password;
    int bits;
  };
  const Case cases[] = {{"encrypted_without_length.pdf", "secret", 40},
                        {"encrypted_without_length_owner_only.pdf", "", 40},
                        {"encrypted_128_without_length.pdf", "", 128},
                        {"encrypted_128_without_length_user.pdf", "secret", 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = kCorpus + "/" + c.file;
    // qpdf reads the 128-bit sources as they are; poppler takes the missing length for 40 bits.
    if (c.bits == 128) {
      std::string report;
      ASSERT_TRUE(QpdfCheckOk(source, c.password, &report)) << report;
      ASSERT_EQ(EncryptionLength(source, c.password), -1);
    }
    PasswordAnswers answers{{U(c.password)}};
    PDFDocument doc;
    doc.SetPasswordCallback(AnswerPasswords, &answers);
    ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr)) << doc.GetLastError();
    EXPECT_EQ(doc.GetPageCount(), 3);
    std::vector<PageRange> all{{1, 0}};
    const std::u16string folder = U(dir / "split"), oddFolder = U(dir / "odd");
    std::filesystem::create_directories(dir / "split");
    std::filesystem::create_directories(dir / "odd");
    std::u16string names;
    ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), 1, Ranges(u"2-3").data())) << doc.GetLastError();
    ASSERT_TRUE(doc.DeletePages(U(dir / "del.pdf").c_str(), 1, Ranges(u"2").data())) << doc.GetLastError();
    ASSERT_TRUE(doc.InsertPages(U(dir / "ins.pdf").c_str(), U(dir / "plain.pdf").c_str(), 1, all.data(), 3))
        << doc.GetLastError();
    ASSERT_TRUE(doc.SplitToSinglePages(folder.c_str(), 1, Ranges(u"2").data(), &names)) << doc.GetLastError();
    ASSERT_TRUE(doc.SplitOddPages(oddFolder.c_str(), &names)) << doc.GetLastError();
    const std::u16string first = U(source), second = U(dir / "plain.pdf");
    MergeItem items[2] = {{first.c_str(), 1, all.data()}, {second.c_str(), 1, all.data()}};
    PDFDocument merger;
    PasswordAnswers again{{U(c.password)}};
    merger.SetPasswordCallback(AnswerPasswords, &again);
    ASSERT_TRUE(merger.MergeFiles(U(dir / "merged.pdf").c_str(), items, 2)) << merger.GetLastError();
    // New security replaces the old: the document itself is written again.
    PasswordAnswers owner{{u"boss"}};
    doc.SetPasswordCallback(AnswerPasswords, &owner);
    ASSERT_TRUE(doc.SaveWithSecurity(U(dir / "new.pdf").c_str(), "fresh", "chief", PdfEncryptionAES_128, true, true,
                                     true, true, true, true))
        << doc.GetLastError();
    EXPECT_EQ(Checked(dir / "new.pdf", "fresh"), Seq(1, 3));
    const std::string base = c.file.substr(0, c.file.size() - 4);
    const std::pair<std::string, std::vector<int>> outputs[] = {
        {"ex.pdf", {2, 3}},
        {"del.pdf", {1, 3}},
        {"ins.pdf", {1, 2, 3, 1}},
        {"merged.pdf", {1, 2, 3, 1}},
        {"split/" + base + "_page[2].pdf", {2}},
        {"odd/" + base + "_page[1].pdf", {1}},
        {"odd/" + base + "_page[3].pdf", {3}}};
    for (const auto& [name, markers] : outputs) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Checked(dir / name, c.password), markers);
      const std::string encryption = ShowEncryption(dir / name, c.password);
      EXPECT_NE(encryption.find("R = 3"), std::string::npos) << encryption;
      EXPECT_EQ(EncryptionLength(dir / name, c.password), c.bits);
      std::string mutool;
      EXPECT_EQ(testsupport::Run("mutool draw -q -F txt -o - -p " + Quote(c.password.empty() ? "x" : c.password) + " " +
                        Quote(dir / name) + " 1",
                    &mutool),
                0);
      EXPECT_NE(mutool.find("MARKER-PAGE-" + std::to_string(markers[0])), std::string::npos) << mutool;
    }
    std::filesystem::remove_all(dir / "split");
    std::filesystem::remove_all(dir / "odd");
  }
}

// Bookmarks that lead to their page by a name (a string of the name tree, a name of /Dests, a
// dictionary with /D, a GoTo action) stay when their page does.
TEST(PageOperationsDamage, BookmarksThroughNamedDestinations) {
  TempFolder dir;
  PdfOptions two;
  two.pages = 2;
  WritePdf(dir / "two.pdf", two);
  PDFDocument doc;
  const std::string source = kCorpus + "/named_dest_bookmarks.pdf";
  ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr)) << doc.GetLastError();
  std::vector<PageRange> all{{1, 0}};
  const std::vector<PageRange> kept = Ranges(u"1-2,4");
  ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), static_cast<int>(kept.size()), kept.data()))
      << doc.GetLastError();
  ASSERT_TRUE(doc.DeletePages(U(dir / "del.pdf").c_str(), 1, Ranges(u"2").data())) << doc.GetLastError();
  ASSERT_TRUE(doc.InsertPages(U(dir / "ins.pdf").c_str(), U(dir / "two.pdf").c_str(), 1, all.data(), 1))
      << doc.GetLastError();
  const std::pair<std::string, std::string> cases[] = {
      // The chapter's page is left out: its child takes its place.
      {"ex.pdf", "outline=First@1,Second@2,Last@3"},
      {"del.pdf", "outline=First@1,Chapter@2[Last@3]"},
      {"ins.pdf", "outline=First@1,Second@4,Chapter@5[Last@6]"},
  };
  for (const auto& [file, outline] : cases) {
    SCOPED_TRACE(file);
    std::string report;
    EXPECT_TRUE(QpdfCheckOk(dir / file, "", &report)) << report;
    const std::string summary = QpdfSummary(dir / file);
    EXPECT_EQ(summary.substr(0, summary.find('\n')), outline);
  }
}

// Page trees that other readers repair: a node whose /Type is a wrong name (qpdf's repair finds its
// pages), a loop back to the root (MuPDF finds the pages beside it), a page below a loop that has
// taken its place in the tree, a page object whose header is damaged (kept, as a blank page, where
// qpdf, poppler and MuPDF count it), junk and a loop among the kids (left out: qpdf would take the
// junk for pages). Every operation finds those pages, and every output's page tree counts what it
// holds (pdfinfo trusts /Count).
TEST(PageOperationsDamage, BrokenPageTreesKeepEveryPageAndCountRight) {
  TempFolder dir;
  struct Case {
    std::string file;
    int pages;
    std::vector<int> markers;  // of the pages found, 0 for a blank one; none for pages without markers
    // Peers' readings of the source, and what each says.
    std::vector<std::pair<std::string, std::string>> peers;
  };
  const std::string qpdfPages = "qpdf --show-npages SOURCE", pdfinfoPages = "pdfinfo SOURCE 2>/dev/null | grep '^Pages:'",
                    mutoolPages = "mutool info SOURCE 2>/dev/null | grep '^Pages:'";
  std::vector<int> damagedHeader = Seq(1, 10);
  damagedHeader[4] = 0;
  const Case cases[] = {
      {"page_tree_node_wrong_type.pdf", 13, Seq(1, 13),
       {{"qpdf --json --json-key=pages SOURCE | grep -c '\"object\"'", "13\n"}}},
      {"page_tree_loop.pdf", 4, {}, {{mutoolPages, "Pages: 4\n"}}},
      {"page_tree_junk.pdf", 4, {}, {}},
      {"page_below_loop.pdf", 1, {1}, {{qpdfPages, "1\n"}, {pdfinfoPages, "Pages:           1\n"}, {mutoolPages, "Pages: 1\n"}}},
      {"page_header_damaged.pdf", 10, damagedHeader,
       {{qpdfPages, "10\n"}, {pdfinfoPages, "Pages:           10\n"}, {mutoolPages, "Pages: 10\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = kCorpus + "/" + c.file;
    for (const auto& [peer, says] : c.peers) {
      std::string command = peer, said;
      command.replace(command.find("SOURCE"), 6, Quote(source));
      testsupport::Run(command, &said);
      ASSERT_EQ(said, says) << command;
    }
    const int pages = c.pages;
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr)) << doc.GetLastError();
    EXPECT_EQ(doc.GetPageCount(), pages);
    std::vector<PageRange> all{{1, 0}};
    ASSERT_TRUE(doc.ExtractPages(U(dir / "ex.pdf").c_str(), 1, all.data())) << doc.GetLastError();
    std::vector<std::pair<std::string, int>> outputs = {{"ex.pdf", pages}, {"sec.pdf", pages}};
    if (pages > 1) {
      ASSERT_TRUE(doc.DeletePages(U(dir / "del.pdf").c_str(), 1, Ranges(u"1").data())) << doc.GetLastError();
      outputs.push_back({"del.pdf", pages - 1});
    }
    ASSERT_TRUE(doc.SaveWithSecurity(U(dir / "sec.pdf").c_str(), "", "boss", PdfEncryptionAES_128, true, true, true,
                                     true, true, true))
        << doc.GetLastError();
    for (const auto& [name, count] : outputs) {
      SCOPED_TRACE(name);
      std::string report;
      EXPECT_TRUE(QpdfCheckOk(dir / name, "", &report)) << report;
      EXPECT_EQ(PdfinfoPages(dir / name), "Pages: " + std::to_string(count) + "\n");
      QPDF q;
      q.processFile((dir / name).c_str());
      int64_t below = 0;
      EXPECT_TRUE(CountsAgreeWithKids(q.getRoot().getKey("/Pages"), &below));
      EXPECT_EQ(below, count);
    }
    if (!c.markers.empty()) EXPECT_EQ(PageMarkers(dir / "ex.pdf"), c.markers);
    std::filesystem::remove(dir / "del.pdf");
  }
}
