// The layout pipeline: every stage in its place, with the variants by output type.
#include "LayoutPipeline.h"

#include <memory>

#include "DocumentContext.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PageMargins.h"

namespace {

class LayoutPipeline {
 public:
  LayoutPipeline(const LayoutPage& page, PageReaderHooks& hooks, PageMargins* margins)
      : page_(page),
        root_(*page.root),
        hooks_(hooks),
        margins_(margins),
        document_(page.context),
        type_(page.context != nullptr ? page.context->Options().outputType : PDFOUT_NONE) {}

  void Run() {
    root_.SetBlocksInReadingOrder(false);
    MoveFramedDomainsToEnd();
    PrepareObjects();
    ReaderPreparation();
    CleanUpTextRuns();
    RemoveHiddenObjects();
    FindTablesAndLinks();
    RemoveInvisibleRectanglesAndKeepCopy();
    BuildRegionsAndLines();
    SettleColumns();
    TryWholePageColumn();
    TrimAndCount();
    FitToMargins();
    JoinRowsAcrossColumns();
    DescribeParagraphs();
    BuildFlowingText();
  }

 private:
  const ConversionOptions* Options() const { return document_ != nullptr ? &document_->Options() : nullptr; }
  bool Option(bool ConversionOptions::*flag, bool absent) const {
    return Options() != nullptr ? Options()->*flag : absent;
  }
  bool HiddenObjectStages() const {
    return Option(&ConversionOptions::removeHiddenObjects, false) && root_.GetLayoutMode() != 2;
  }
  void Trace(const char* label) { hooks_.TraceStage(label); }

  PDFRect MarginRect() const {
    return PDFRect{margins_->left, margins_->top, page_.width - margins_->right, page_.height - margins_->bottom};
  }

  // Framed sub-domains (form fields) go after everything else, in their order.
  void MoveFramedDomainsToEnd() {
    const int count = root_.GetChildCount();
    if (!root_.ReserveChildren(count + root_.CountFramedSubDomains())) return;
    for (int i = 0; i < count; ++i) {
      PDFObject* o = root_.GetChild(i);
      if (!IsLiveOfType(o, PDFOBJ_DOMAIN) || !static_cast<PDFObjectDomain*>(o)->HasFrame()) continue;
      root_.SetChild(i, nullptr);
      root_.AddChild(o);
    }
    root_.Compact();
    hooks_.CountPageObjects(false);
    Trace("MoveFramedDomainsToEnd");
  }

  void PrepareObjects() {
    root_.PrepareChildren(page_.twipsMatrix);
    if (page_.clipDomain != nullptr) page_.clipDomain->PrepareChildren(page_.twipsMatrix);
    root_.SetOptions(true, Option(&ConversionOptions::joinShapes, true));
    Trace("PrepareChildren");
  }

  void ReaderPreparation() {
    hooks_.ReduceClipsToPage();
    if (Option(&ConversionOptions::showClipGroups, false)) hooks_.ShowClipGroups();
    if (Option(&ConversionOptions::targetRectOn, false)) hooks_.ApplyTargetRect();
    hooks_.ReservedPageStage();
    hooks_.NormalizePageImages();
    root_.ReservedStage();
    // Clipping, copying and joining thousands of shapes that end as one picture is wasted work.
    hooks_.RasterizeDenseDrawing();
    hooks_.ClipPageObjects();
    Trace("ClipPageObjects");
  }

  void CleanUpTextRuns() {
    root_.RemoveDuplicateTextRuns();
    root_.RemoveStackedGlyphPieces();
    root_.ComposeAccentedCharacters();
    root_.RemoveOverlappingWhitespaceRuns();
    root_.FitRunSpacingToNext();
    root_.CollapseWhitespaceRuns();
    root_.RemoveStretchedSpaces();
    Trace("CleanUpTextRuns");
  }

  void RemoveHiddenObjects() {
    if (HiddenObjectStages()) root_.RemoveHiddenObjects();
    if (Option(&ConversionOptions::mergeImageStrips, true)) hooks_.MergeImageStrips();
    hooks_.DumpDomain("TextRun");
    Trace("RemoveHiddenObjects");
  }

  void FindTablesAndLinks() {
    root_.RemoveOffPageObjects(PDFRect{0, 0, page_.width, page_.height});
    hooks_.GetContentBounds(page_.width, page_.height, margins_);
    root_.LinkRunsInDrawingOrder(true);
    bool grey = false, empty = false;
    if (root_.ClassifyImagePage(&grey, &empty)) {
      CountStatistic(document_, kStatSingleImagePage);
      if (grey) CountStatistic(document_, kStatGreySingleImagePage);
    } else if (empty) {
      CountStatistic(document_, kStatEmptyPage);
    }
    root_.AssignLinks();
    root_.DetectTablesAndTextBoxes();
    Trace("DetectTablesAndTextBoxes");
  }

  void RemoveInvisibleRectanglesAndKeepCopy() {
    if (HiddenObjectStages()) root_.RemoveInvisibleRectangles();
    if (type_ != PDFOUT_XLS)
      copy_.reset(static_cast<PDFObjectDomain*>(root_.Clone()));
    Trace("RemoveInvisibleRectangles");
  }

  void BuildRegionsAndLines() {
    // Plain text too: its lines follow the reading order the other outputs get, column after column.
    root_.CutRegionsByMap(page_.width, page_.height);
    root_.SetParentLinks();
    root_.UnlinkRunsAcrossDomains();
    root_.GroupRunChainsIntoDomains();
    root_.MergePageText();
    root_.SplitHeadingsOffRegionFeet();
    root_.JoinShapes();
    hooks_.RasterizeDensePage();
    root_.SortChildren();
    Trace("MergeTextRecursive");
  }

  void SettleColumns() {
    if (type_ != PDFOUT_HTML && type_ != PDFOUT_TEXT) root_.ConvertUnderscoreRunsToLines();
    root_.RemoveWhitespaceChains(false);
    root_.SplitOffDropCaps();
    root_.FitQuadToChildren(false);
    root_.SplitMultiColumnDomains();
    root_.MergeNeighbourDomains();
    root_.GatherRuledTableBlocks();
    root_.SplitOversizedRunChains();
    if (type_ != PDFOUT_XLS) root_.ChooseFlowingDomain();
    root_.CollapseWhitespaceRuns();
    root_.TrimChainEndSpacing();
    root_.FitQuadToChildren(true);
    root_.ScanProtectedRunChains();
    root_.RedecodeProtectedRuns();
    if (root_.RemoveWhitespaceChains(true)) {
      root_.MergeNeighbourDomains();
      if (type_ != PDFOUT_XLS) root_.ChooseFlowingDomain();
    }
    // A box or picture floated among a paragraph's lines parts them into regions of their own.
    if (root_.JoinTextAroundFloats() > 0) root_.ChooseFlowingDomain();
    Trace("MergeNeighbourDomains");
  }

  // The whole page laid out again as one flowing column; kept when it is one. Columns of running
  // text beside each other stay columns (the copy would read their lines across the gutter where
  // they share baselines): then each band across the page clear of them is tried by itself.
  void TryWholePageColumn() {
    if (copy_ == nullptr || root_.CountSubDomains(nullptr) < 2) {
      copy_.reset();
      return;
    }
    // The gutters are found once: the bands are tried against the same ones. Blocks that stand
    // apart side by side (a letter's addresses) are not read across either.
    std::vector<ColumnGutter> gutters = root_.TextColumnGutters();
    for (const ColumnGutter& g : root_.GuttersBetweenBlocksApart()) gutters.push_back(g);
    if (root_.HasTextColumnsSideBySide() || !gutters.empty()) {
      if (root_.ReplaceBandsWithOneColumn(*copy_, gutters) > 0) CountStatistic(document_, kStatOneColumnBands);
      copy_.reset();
      Trace("OneColumnBands");
      return;
    }
    PDFObjectDomain& K = *copy_;
    K.SetRootDomain(&K);
    K.LayOutAsOneColumn();
    if (K.IsSingleColumn() && root_.ReserveChildren(1)) {
      CountStatistic(document_, kStatWholePageColumn);
      // The root's links stay: the copies borrow their targets.
      root_.DeleteChildren();
      const bool framed = K.CountFramedSubDomains() > 0;
      K.MoveGraphicsTo(&root_);
      // The column stands where its text does, not over a framed box moved back beside it: it
      // would be read before a box at the page's head.
      if (framed) K.FitQuadToChildren(false);
      root_.AddChild(copy_.release());
      // The boxes moved back stand where a reader meets them beside the column.
      if (root_.BlocksInReadingOrder()) root_.SortChildren();
    }
    copy_.reset();
    Trace("WholePageColumn");
  }

  void TrimAndCount() {
    hooks_.CountPageObjects(true);
    hooks_.DumpDomain("FinalTR");
    if (document_ != nullptr) document_->Statistics()[kStatProtectedRuns] += root_.CountProtectedRuns();
    if (type_ != PDFOUT_TEXT) root_.TrimLeadingWhitespaceRuns();
    root_.SplitMultiColumnDomains();
    // The merges leave a merged region in the slot of the one it grew from: the blocks are put in
    // reading order again (a right column that grew from an earlier slot would lead).
    if (!root_.FlowBlocksInReadingOrder() && (root_.SplitDomainsAtBlocks() > 0 || root_.BlocksInReadingOrder()))
      root_.SortChildren();
    root_.TrimTrailingWhitespaceRuns();
    root_.RemoveEmptyPaths();
    root_.Compact();
    hooks_.GetContentBounds(page_.width, page_.height, margins_);
    Trace("TrimWhitespace");
  }

  void FitToMargins() {
    if (margins_ != nullptr) root_.FitToRect(false, false, MarginRect());
    if (root_.CountSubDomains(nullptr) >= 2 && type_ != PDFOUT_XLS && root_.MergeIntoFlowingDomain() > 0) {
      // A merged region keeps the slot of the one it joined.
      if (root_.BlocksInReadingOrder()) root_.SortChildren();
      hooks_.GetContentBounds(page_.width, page_.height, margins_);
      if (margins_ != nullptr) root_.FitToRect(false, false, MarginRect());
    }
    hooks_.GetContentBounds(page_.width, page_.height, margins_);
    Trace("FitToRect");
  }

  // Done once the columns stand as they are read: a row the foot of one cuts goes on at the head of
  // the next. Not in RTF and Word, which set a column's lines where they stand: words of the next
  // column in a row stretched it over that column. HTML sets each piece of the row where it stood.
  void JoinRowsAcrossColumns() {
    if (type_ == PDFOUT_TEXT || type_ == PDFOUT_HTML || type_ == PDFOUT_EPUB || type_ == PDFOUT_MOBI)
      root_.JoinRowsCutAtColumnFoot();
    Trace("JoinRowsCutAtColumnFoot");
  }

  void DescribeParagraphs() {
    root_.FitTextMargins();
    if (margins_ != nullptr && type_ != PDFOUT_HTML) {
      root_.ComputeLineIndents(MarginRect());
      root_.BuildParagraphs(MarginRect(), false);
    }
    Trace("BuildParagraphs");
  }

  void BuildFlowingText() {
    // RTF too: its tables stand in the running text where they are read.
    if (type_ == PDFOUT_DOC || type_ == PDFOUT_RTF) {
      root_.BuildFlowingText(false, false);
      root_.MarkFlowRoles();
      root_.FitDropCapFrames();
    }
    else if (type_ == PDFOUT_EPUB || type_ == PDFOUT_MOBI) root_.BuildFlowingText(false, true);
    Trace("BuildFlowingText");
  }

  const LayoutPage& page_;
  PDFObjectDomain& root_;
  PageReaderHooks& hooks_;
  PageMargins* margins_;
  DocumentContext* document_;
  PDFDocumentOutputType type_;
  std::unique_ptr<PDFObjectDomain> copy_;
};

}  // namespace

bool RunLayoutPipeline(const LayoutPage& page, PageReaderHooks& hooks, PageMargins* margins) {
  if (page.root == nullptr) return false;
  LayoutPipeline(page, hooks, margins).Run();
  return true;
}
