/*
 * Presents a text document in the suite as numbered hyperlinks, bookmarks, paragraphs and text
 * runs whose colours can be read and, for links and bookmarks, changed. Opening loads the document
 * and scans it once into vectors of live text ranges; the numbered methods then look up a range
 * and read or paint it through Call. Numbers start at 1, and a number outside the vector makes
 * at() throw std::out_of_range. Text and text colours are asked of the suite at each call, while
 * names, addresses and shadow colours stay as scanned.
 */
#include "OfficeLinkModel.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <algorithm>
#include <vector>

#include "OfficeDocument.h"
#include "OfficeError.h"
#include "OfficeSuiteImpl.h"

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// The suite keeps 0x00RRGGBB; Word's colours are 0x00BBGGRR.
int32_t SwapRedBlue(int32_t color) {
  // Red and blue trade places and green stays: 0x00FF8000 becomes 0x000080FF. Doing it twice gives
  // the colour back, so one function serves reading and painting.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

std::u16string ToU16(const rtl::OUString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.getStr()), static_cast<size_t>(text.getLength()));
}

class OfficeLinkModel : public LinkDocModel {
 public:
  OfficeLinkModel(const std::u16string& path, const OfficeOptions& options)
      : application_(OfficeSuite::Acquire(options)), document_(application_, path) {
    Call([&] {
      text_.set(document_.component(), UNO_QUERY);
      return 0;
    });
    if (!text_.is()) throw OfficeError("The document is not a text document");
    Scan();
  }

  int HyperlinkCount() override { return static_cast<int>(links_.size()); }

  Hyperlink GetHyperlink(int link) override {
    Hyperlink info;
    const LinkRun& run = links_.at(link - 1);
    // A URL that begins with # points inside the document: "#Part2" gives subAddress and name
    // "Part2" and leaves address unset. With a # further in, the whole URL goes to address.
    if (!run.url.empty() && run.url[0] == u'#') {
      info.name = info.subAddress = run.url.substr(1);
    } else {
      info.address = run.url;
      info.name = run.name.empty() ? run.url : run.name;
    }
    info.textToDisplay = ToU16(Call([&] { return run.range->getString(); }));
    return info;
  }

  int HyperlinkCharCount(int link) override { return Length(links_.at(link - 1).range); }
  int32_t HyperlinkColor(int link) override { return RangeColor(links_.at(link - 1).range); }
  int32_t HyperlinkCharColor(int link, int character) override {
    return RangeColor(Character(links_.at(link - 1).range, character));
  }
  void SetHyperlinkColor(int link, int32_t color, int32_t underlineColor) override {
    Paint(links_.at(link - 1).range, color, &underlineColor);
  }
  void SetHyperlinkCharColor(int link, int character, int32_t color, int32_t underlineColor) override {
    Paint(Character(links_.at(link - 1).range, character), color, &underlineColor);
  }

  int BookmarkCount() override { return static_cast<int>(bookmarks_.size()); }
  std::u16string BookmarkName(int bookmark) override { return bookmarks_.at(bookmark - 1).name; }
  int BookmarkCharCount(int bookmark) override { return Length(bookmarks_.at(bookmark - 1).range); }
  int32_t BookmarkCharColor(int bookmark, int character) override {
    return RangeColor(Character(bookmarks_.at(bookmark - 1).range, character));
  }
  // A null underline colour makes Paint leave the underline as it is, unlike the hyperlink
  // setters.
  void SetBookmarkCharColor(int bookmark, int character, int32_t color) override {
    Paint(Character(bookmarks_.at(bookmark - 1).range, character), color, nullptr);
  }

  std::vector<int32_t> ShapeShadowColors() override { return shadows_; }

  // A sentence here is a whole paragraph and a word is one of its text portions, a stretch the
  // suite keeps together by its formatting: "a bold word" with bold on "bold" has three. An empty
  // paragraph counts as a sentence with no words.
  int SentenceCount() override { return static_cast<int>(paragraphs_.size()); }
  int32_t SentenceColor(int sentence) override { return RangeColor(paragraphs_.at(sentence - 1).range); }
  int WordCount(int sentence) override { return static_cast<int>(paragraphs_.at(sentence - 1).runs.size()); }
  int32_t WordColor(int sentence, int word) override {
    return RangeColor(paragraphs_.at(sentence - 1).runs.at(word - 1));
  }
  int WordCharCount(int sentence, int word) override {
    return Length(paragraphs_.at(sentence - 1).runs.at(word - 1));
  }
  int32_t WordCharColor(int sentence, int word, int character) override {
    return RangeColor(Character(paragraphs_.at(sentence - 1).runs.at(word - 1), character));
  }

  void SaveCopy(const std::string& path) override { document_.StoreCopy(path, "MS Word 97"); }

 private:
  struct LinkRun {
    std::u16string url;
    std::u16string name;
    Reference<css::text::XTextRange> range;
  };
  struct Bookmark {
    std::u16string name;
    Reference<css::text::XTextRange> range;
  };
  struct Paragraph {
    Reference<css::text::XTextRange> range;
    std::vector<Reference<css::text::XTextRange>> runs;
  };

  template <class F>
  auto Call(F f) -> decltype(f()) {
    return OfficeCall(document_.suite(), "The document could not be read", f);
  }

  // A cursor over the range, so that characters can be counted and picked.
  Reference<css::text::XTextRange> Span(const Reference<css::text::XTextRange>& start,
                                        const Reference<css::text::XTextRange>& end) {
    // The cursor has to come from the text that holds the range, since a table cell has a text
    // apart from the document's body.
    Reference<css::text::XTextCursor> cursor = start->getText()->createTextCursorByRange(start->getStart());
    cursor->gotoRange(end->getEnd(), true);
    return Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW);
  }

  int Length(const Reference<css::text::XTextRange>& range) {
    return Call([&] { return range->getString().getLength(); });
  }

  // character counts from 1: the cursor starts before the first character, moves character - 1
  // places and then selects one. For 40000 it has 39999 to go, taken as 32767 and 7232.
  Reference<css::text::XTextRange> Character(const Reference<css::text::XTextRange>& range, int character) {
    return Call([&] {
      Reference<css::text::XTextCursor> cursor = range->getText()->createTextCursorByRange(range->getStart());
      // The cursor moves at most 32,767 characters a step; a position beyond that takes several.
      for (sal_Int32 left = character - 1; left > 0;) {
        const sal_Int16 step = static_cast<sal_Int16>(std::min<sal_Int32>(left, SAL_MAX_INT16));
        cursor->goRight(step, false);
        left -= step;
      }
      cursor->goRight(1, true);
      return Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW);
    });
  }

  int32_t RangeColor(const Reference<css::text::XTextRange>& range) {
    return Call([&] {
      Reference<css::beans::XPropertyState> state(range, UNO_QUERY_THROW);
      // Asked first because a range with several colours has no single value to read.
      if (state->getPropertyState("CharColor") == css::beans::PropertyState_AMBIGUOUS_VALUE) return WORD_COLOR_MIXED;
      Reference<css::beans::XPropertySet> properties(range, UNO_QUERY_THROW);
      sal_Int32 color = 0;
      properties->getPropertyValue("CharColor") >>= color;
      // The automatic colour prints black.
      return color < 0 ? 0 : SwapRedBlue(color);
    });
  }

  void Paint(const Reference<css::text::XTextRange>& range, int32_t color, const int32_t* underlineColor) {
    Call([&] {
      Reference<css::beans::XPropertySet> properties(range, UNO_QUERY_THROW);
      properties->setPropertyValue("CharColor", css::uno::Any(sal_Int32(SwapRedBlue(color))));
      if (underlineColor) {
        properties->setPropertyValue("CharUnderlineColor", css::uno::Any(sal_Int32(SwapRedBlue(*underlineColor))));
        // The underline follows the text colour until this is set, so the colour alone would have
        // no effect.
        properties->setPropertyValue("CharUnderlineHasColor", css::uno::Any(true));
      }
      return 0;
    });
  }

  // The three scans and their helpers use the UNO objects directly, so the whole pass is one
  // OfficeCall with none nested in it. The text comes first, and links_ and paragraphs_ fill
  // together in reading order.
  void Scan() {
    Call([&] {
      ScanText(text_->getText());
      ScanBookmarks();
      ScanShapes();
      return 0;
    });
  }

  // Paragraphs in document order, table cells (and tables within them) included.
  void ScanText(const Reference<css::text::XText>& text) {
    Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> elements = access->createEnumeration();
    while (elements->hasMoreElements()) {
      const css::uno::Any element = elements->nextElement();
      // A table is an element beside the paragraphs, not inside one; it is scanned on the spot so
      // that its cells keep their place in the numbering.
      Reference<css::text::XTextTable> table(element, UNO_QUERY);
      if (table.is()) {
        ScanTable(table);
        continue;
      }
      Reference<css::container::XEnumerationAccess> paragraph(element, UNO_QUERY);
      Reference<css::text::XTextRange> paragraphRange(element, UNO_QUERY);
      if (paragraph.is() && paragraphRange.is()) ScanParagraph(paragraph, paragraphRange);
    }
  }

  // The cell names come row by row, each row left to right, split cells in their place.
  void ScanTable(const Reference<css::text::XTextTable>& table) {
    const css::uno::Sequence<rtl::OUString> cells = table->getCellNames();
    for (const rtl::OUString& name : cells) {
      Reference<css::text::XText> cell(table->getCellByName(name), UNO_QUERY);
      // Back into ScanText, which is how a table inside a cell is reached.
      if (cell.is()) ScanText(cell);
    }
  }

  // Collects the paragraph's text portions as runs and joins neighbouring portions with the same
  // URL into one link. A link "see page 4" with "page" in bold gives three runs but one entry in
  // links_, spanning openStart to openEnd.
  void ScanParagraph(const Reference<css::container::XEnumerationAccess>& paragraph,
                     const Reference<css::text::XTextRange>& paragraphRange) {
    Paragraph entry;
    entry.range = paragraphRange;
    Reference<css::container::XEnumeration> portions = paragraph->createEnumeration();
    LinkRun open;
    Reference<css::text::XTextRange> openStart, openEnd;
    auto closeLink = [&] {
      if (!open.url.empty()) {
        open.range = Span(openStart, openEnd);
        links_.push_back(open);
      }
      open = LinkRun();
    };
    while (portions->hasMoreElements()) {
      Reference<css::text::XTextRange> portion(portions->nextElement(), UNO_QUERY);
      Reference<css::beans::XPropertySet> properties(portion, UNO_QUERY);
      if (!portion.is() || !properties.is()) continue;
      rtl::OUString kind;
      properties->getPropertyValue("TextPortionType") >>= kind;
      // Other portions, such as bookmark marks, are skipped before the URL test, so they do not
      // cut an open link in two.
      if (kind != "Text") continue;
      if (portion->getString().isEmpty()) continue;
      entry.runs.push_back(portion);
      rtl::OUString url, name;
      properties->getPropertyValue("HyperLinkURL") >>= url;
      properties->getPropertyValue("HyperLinkName") >>= name;
      // The link keeps the name of its first portion. Two plain portions in a row also have equal,
      // empty URLs; the second test keeps them out.
      if (ToU16(url) == open.url && !open.url.empty()) {
        openEnd = portion;
        continue;
      }
      closeLink();
      if (!url.isEmpty()) {
        open.url = ToU16(url);
        open.name = ToU16(name);
        openStart = openEnd = portion;
      }
    }
    // A link that runs to the end of the paragraph has no later portion to close it.
    closeLink();
    paragraphs_.push_back(entry);
  }

  void ScanBookmarks() {
    Reference<css::text::XBookmarksSupplier> supplier(document_.component(), UNO_QUERY);
    if (!supplier.is()) return;
    Reference<css::container::XIndexAccess> bookmarks(supplier->getBookmarks(), UNO_QUERY);
    if (!bookmarks.is()) return;
    for (sal_Int32 i = 0; i < bookmarks->getCount(); ++i) {
      Reference<css::text::XTextContent> content(bookmarks->getByIndex(i), UNO_QUERY);
      Reference<css::container::XNamed> named(content, UNO_QUERY);
      if (!content.is() || !named.is()) continue;
      Reference<css::text::XTextRange> anchor = content->getAnchor();
      // An empty anchor has no character whose colour could be read, so a visible neighbour stands
      // for it.
      if (anchor.is() && anchor->getString().isEmpty()) anchor = PlaceCharacter(anchor);
      // Items skipped above leave no gap, so numbers count the bookmarks kept rather than the
      // suite's index.
      bookmarks_.push_back({ToU16(named->getName()), anchor});
    }
  }

  // A bookmark that marks a place (one without text) is seen as the character printed there: the
  // first one after it in its paragraph that is not blank, else the last one before it. The place
  // itself when its paragraph has none.
  Reference<css::text::XTextRange> PlaceCharacter(const Reference<css::text::XTextRange>& place) {
    auto printed = [](const rtl::OUString& text) {
      return text.getLength() == 1 && text[0] != u' ' && text[0] != u'\t' && text[0] != u'\u00A0';
    };
    // Forward first, then backward. With the place at the end of "Total " the forward search stops
    // at once, and the backward one passes the blank and returns "l".
    for (bool forward : {true, false}) {
      Reference<css::text::XTextCursor> cursor = place->getText()->createTextCursorByRange(place->getStart());
      Reference<css::text::XParagraphCursor> paragraph(cursor, UNO_QUERY);
      if (!paragraph.is()) return place;
      while (forward ? !paragraph->isEndOfParagraph() : !paragraph->isStartOfParagraph()) {
        if (!(forward ? cursor->goRight(1, true) : cursor->goLeft(1, true))) break;
        if (printed(cursor->getString())) return Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW);
        // Drops the blank just seen; otherwise the selection would grow to two characters and
        // printed, which wants exactly one, would refuse it.
        if (forward) cursor->collapseToEnd();
        else cursor->collapseToStart();
      }
    }
    return place;
  }

  void ScanShapes() {
    Reference<css::drawing::XDrawPageSupplier> supplier(document_.component(), UNO_QUERY);
    if (!supplier.is()) return;
    Reference<css::container::XIndexAccess> shapes(supplier->getDrawPage(), UNO_QUERY);
    if (!shapes.is()) return;
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
      Reference<css::beans::XPropertySet> shape(shapes->getByIndex(i), UNO_QUERY);
      if (!shape.is() || !shape->getPropertySetInfo()->hasPropertyByName("ShadowColor")) continue;
      // A shape without an AnchorType keeps this value and is left out, since the scan takes
      // shapes anchored as characters.
      css::text::TextContentAnchorType anchor = css::text::TextContentAnchorType_AT_PARAGRAPH;
      if (shape->getPropertySetInfo()->hasPropertyByName("AnchorType")) shape->getPropertyValue("AnchorType") >>= anchor;
      if (anchor != css::text::TextContentAnchorType_AS_CHARACTER) continue;
      sal_Int32 color = 0;
      shape->getPropertyValue("ShadowColor") >>= color;
      shadows_.push_back(SwapRedBlue(color));
    }
  }

  // Order matters: document_ is built from application_ and destroyed before it, and the ranges
  // below are released before the document closes.
  std::shared_ptr<OfficeSuite> application_;
  OfficeDocument document_;
  Reference<css::text::XTextDocument> text_;
  std::vector<LinkRun> links_;
  std::vector<Bookmark> bookmarks_;
  std::vector<Paragraph> paragraphs_;
  std::vector<int32_t> shadows_;
};

}  // namespace

// The constructor loads and scans, so a failure leaves as an exception and the caller gets a
// finished model or none.
std::unique_ptr<LinkDocModel> OpenOfficeLinkModel(const std::u16string& path, const OfficeOptions& options) {
  return std::make_unique<OfficeLinkModel>(path, options);
}
