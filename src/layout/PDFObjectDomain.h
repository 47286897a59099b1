#pragma once
// A rectangular region of a page that owns page objects: text runs, shapes, images, tables and
// further domains. The page reader puts a page into one root domain; the layout stages regroup it
// into regions, columns, text boxes and table cells, link text runs into line chains (one chain
// per line) and describe lines and paragraphs for the writers.
//
// Stages never free an object while they walk a domain: they mark it deleted (which cuts it out of
// its chain) and the domain's Compact frees it at the end of the stage.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ASFixed.h"
#include "ConversionOptions.h"
#include "PDFObject.h"
#include "PageGeometry.h"
#include "PageSections.h"
#include "tHVLine.h"
#include "tLink.h"

class DocumentContext;
class PDFTextRun;
class PDFShape;
class PDFTable;
class SharedRulePieces;
class TextGutters;
struct ObjectMoveOptions;
class ChildBoxIndex;
struct MSWordTextBox;
struct PageMargins;

// The sections of a page's regions and the gutters of its columns of running text.
struct RegionSections {
  std::unordered_map<const PDFObjectDomain*, int> sectionOf;
  std::vector<ColumnGutter> gutters;
};

// What a region of the page is to the running text that word-processor output sets one region after
// the other, as the layout decided when it hung the page's blocks on that text (BuildFlowingText).
enum class FlowRole : uint8_t {
  kNone,
  // Stands above all the running text (a title over columns): read first, as running text.
  kTitle,
  // Stands under all the text read before it, running text and the columns beside it (text after
  // columns): running text too, set after them.
  kUnderColumns,
  // Stands under the foot of one column, past the feet of the others, and its last sentence goes on
  // at the top of the column beside: the end of that column, running text set right after it.
  kColumnFoot,
};

// One candidate sub-domain of the neighbour merge.
struct SubDomainRecord {
  PDFRect rect;
  double amount = 0;  // characters of text
  PDFObjectDomain* domain = nullptr;
  bool singleColumn = false;
};

// How much of one sub-domain a rectangle covers.
struct OverlapRecord {
  bool overlaps = false;
  double area = 0;
};

class PDFObjectDomain : public PDFObject {
 public:
  PDFObjectDomain();
  ~PDFObjectDomain() override;

  // ----- The container -----
  PDFObject* Clone() override;
  // Only a framed domain lays out its children again.
  void Transform(const ASFixedMatrix* m, double zoom) override;
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_DOMAIN; }

  // Appends and adopts; false (nothing added, the caller still owns the object) when memory runs out.
  bool AddChild(PDFObject* object);
  bool ReserveChildren(int n);
  PDFObject* GetChild(int i) const {
    return i >= 0 && i < GetChildCount() ? children_[static_cast<size_t>(i)] : nullptr;
  }
  // Replaces slot i without deleting what was there; returns i.
  int SetChild(int i, PDFObject* object);
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // Drops null slots and frees deleted children and empty frameless sub-domains, keeping the order
  // of the rest; returns the slot count before.
  int Compact();
  void DeleteChildren();
  void Clear(bool withLinks);
  // Takes over the source's settings and copies of its chains (never its links); false, with no
  // children copied, when memory runs out.
  bool Copy(const PDFObjectDomain& source);

  // ----- Page context -----
  void SetDocument(DocumentContext* document) { document_ = document; }
  DocumentContext* GetDocument() const { return document_; }
  PDFDocumentOutputType GetOutputType() const;
  int32_t GetLayoutMode() const;
  void SetOptions(bool cutRegions, bool joinShapes);
  bool GetCutRegions() const { return cutRegions_; }
  bool GetJoinShapes() const { return joinShapes_; }
  void SetRootDomain(PDFObjectDomain* root) { root_ = root; }
  void SetRootDomainRecursive(PDFObjectDomain* root);
  PDFObjectDomain* GetRootDomain() const { return root_; }
  // The quad becomes the rectangle; true when the domain then lies off the page (it is deleted).
  bool SetPageFrame(const PDFRect& rect, int pageWidth, int pageHeight, double zoom);
  PDFRect GetRect() const;
  int GetPageWidth() const { return pageWidth_; }
  int GetPageHeight() const { return pageHeight_; }
  double GetZoom() const { return zoom_; }
  // Order numbers from the slots, transform by m (when given), off-page deletion, Compact.
  int PrepareChildren(const ASFixedMatrix* m);
  int SetParentLinks();

  void SetFlowing(bool v) { flowing_ = v; }
  bool IsFlowing() const { return flowing_; }
  // Whether the page's blocks (text regions, tables, boxes) are written in the order a reader meets
  // them: always for plain text and books, which have no positions, and HTML, whose file is read in
  // its order; for RTF and Word when columns stand side by side (SetBlocksInReadingOrder).
  bool BlocksInReadingOrder() const;
  void SetBlocksInReadingOrder(bool v) { blocksInReadingOrder_ = v; }
  void SetFlowRole(FlowRole role) { flowRole_ = role; }
  FlowRole GetFlowRole() const { return flowRole_; }
  void SetDropCap(bool v) { dropCap_ = v; }
  bool IsDropCap() const { return dropCap_; }
  // Text that ends a region past the foot of a column beside it, in other type (a heading over
  // what follows both columns, a footnote): read after both columns (SplitDomainsAtBlocks).
  void SetAfterColumns(bool v) { afterColumns_ = v; }
  bool IsAfterColumns() const { return afterColumns_; }
  void SetMarked(bool v) { marked_ = v; }
  bool IsMarked() const { return marked_; }
  // The background the writers use (hides the object's debug colour of the same name).
  int32_t GetFillColor() const { return backgroundColor_; }
  void SetFillColor(int32_t c) { backgroundColor_ = c; }
  int32_t GetAlignment() const { return alignment_; }
  void SetAlignment(int32_t a) { alignment_ = a; }
  int32_t GetTextBoxNumber() const { return textBoxNumber_; }
  void SetTextBoxNumber(int32_t n) { textBoxNumber_ = n; }

  // ----- Frame (text boxes) -----
  void SetFrame(bool border, int32_t borderColour, int32_t borderWidth, bool fill, int32_t fillColour, bool shadow,
                int32_t shadowColour, int32_t shadowDx, int32_t shadowDy);
  bool HasFrame() const { return hasFrame_; }
  void SetTextMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void GetTextMargins(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  bool HasBorder() const { return border_; }
  bool HasFrameFill() const { return fill_; }
  bool HasShadow() const { return shadow_; }
  int32_t GetBorderColor() const { return borderColour_; }
  int32_t GetBorderWidth() const { return borderWidth_; }
  int32_t GetFrameFillColor() const { return frameFillColour_; }
  int32_t GetShadowColor() const { return shadowColour_; }
  int32_t GetShadowOffsetX() const { return shadowDx_; }
  int32_t GetShadowOffsetY() const { return shadowDy_; }
  // The record a writer's text box takes from this domain, after fitting the quad to the children.
  void GetTextBox(MSWordTextBox* out);
  // The same for its rectangle as it stands, not fitted to its children first.
  void TextBoxAsItStands(MSWordTextBox* out) const;

  // ----- Walks -----
  // Live text runs among the direct children of one orientation (4: every orientation).
  std::vector<PDFTextRun*> CollectTextRuns(int key, bool skipOversized) const;
  // Text runs sorted by one of eight orders; empty for an unknown order.
  std::vector<PDFTextRun*> GetSortedTextRuns(int order) const;
  // The same list of the runs that head their chains. Stages that act on chain heads only take it
  // instead: a run that heads no chain at the start of such a stage never comes to head one.
  std::vector<PDFTextRun*> GetSortedChainHeads(int order) const;
  void SortChildren();
  void SortByOrderNumber();
  void OrderChildrenByChains();
  int CountSubDomains(int* singleColumns);
  int CountFramedSubDomains() const;
  int CountTables() const;
  int CountOversizedRuns() const;
  int CountImages() const;
  int CountShapes() const;
  int CountUnanchoredImages() const;
  int CountUnanchoredShapes() const;
  int CountTextCharacters() const;
  double GetTextAmount() const { return CountTextCharacters(); }
  bool HasLineDescs() const;
  int CountProtectedRuns() const;
  void RemoveTextRuns();
  void RemoveNonTextObjects();
  static PDFObject* GetChainTail(PDFObject* object);
  int GetLastLineFontSize() const;

  // ----- Links -----
  // Keeps its own copy of the target.
  bool AddLink(const tLink& link);
  int GetLinkCount() const { return static_cast<int>(links_.size()); }
  bool GetLink(int i, tLink* out) const;
  void AssignLinks();

  // ----- Stage hooks -----
  void ReservedStage() {}
  void TraceStage(const char* label, const tHVLine* firstPiece = nullptr) {}

  // ----- Text-run clean-up -----
  void RemoveDuplicateTextRuns();
  int RemoveStackedGlyphPieces();
  int ComposeAccentedCharacters();
  bool RemoveOverlappingWhitespaceRuns();
  void FitRunSpacingToNext();
  int CollapseWhitespaceRuns();
  int RemoveStretchedSpaces();
  int RemoveHiddenObjects();
  int RemoveObjectsUnder(const PDFPoint quad[4], int32_t orderNumber);
  void RemoveInvisibleRectangles();
  int RemoveOffPageObjects(const PDFRect& pageRect);
  int RemoveObjectsOutside(int32_t left, int32_t top, int32_t right, int32_t bottom);
  bool RemoveWhitespaceChains(bool includeProtected);
  void TrimLeadingWhitespaceRuns();
  void TrimTrailingWhitespaceRuns();
  int TrimChainEndSpacing();

  // ----- Run chains and lines -----
  int MergeTextRecursive(bool joinAllOutputs);
  // MergeTextRecursive on the page's root, whose regions' lines are joined knowing the gutters the
  // whole page shows: a title across the page may keep headlines side by side in one region, which
  // by itself shows no gutter between them.
  int MergePageText();
  // The gutters of the page while MergePageText joins its lines, else null.
  const TextGutters* GetPageGutters() const;
  // The page root's memo of FindPageSections, which the stages of sections in columns share.
  PageSectionsMemo& SectionsMemo() { return root_ != nullptr && root_ != this ? root_->SectionsMemo() : sectionsMemo_; }
  void BuildRunChains(bool joinAllOutputs);
  void LinkRunsInDrawingOrder(bool skipWhitespace);
  void ConvertRulesToUnderlines(bool mergeRules);
  void JoinRunsIntoLines();
  // The joining of JoinRunsIntoLines for the orientations from firstOrientation on (1: only text
  // turned a quarter).
  void JoinRunsIntoLinesFrom(int firstOrientation);
  void JoinChainsOnBaseline(bool joinAllOutputs);
  // The lines a table's cells wrap onto go into their rows' chains, each after its cell; the number
  // of lines taken in.
  int JoinWrappedCellLines();
  // The same, from the heads GetSortedChainHeads(1) gave before this domain's chains were only
  // joined since (those no longer heads are passed over).
  int JoinWrappedCellLines(std::vector<PDFTextRun*> heads);
  // A ruled row cut by a column's foot takes in the lines its cells run on to at the head of the
  // column beside; the number of lines taken in.
  int JoinRowsCutAtColumnFoot();
  int UnlinkRunsAcrossDomains();
  void JoinShapes();
  void AppendTextMergeLog(const std::u16string& text) {}
  // Sharing this root's rules with the domains under it (SharedRulePieces.h): open returns false
  // when they are shared already; the shared rules are built at the first ask, null when not shared.
  bool OpenRuleSharing();
  void CloseRuleSharing();
  SharedRulePieces* SharedRules();

  // ----- Regions and columns -----
  bool IsSingleColumn();
  bool IsSingleColumnList(PDFObject* const* objects, int count, int* outIndex, bool requireText);
  bool CanJoinSideBySide(PDFObject* const* groupA, int countA, PDFObject* const* groupB, int countB);
  bool IsSingleChain();
  // Whether the domain's text is lines turned the same quarter that stand one beside the other: a
  // column of turned text (a table's turned header cell).
  bool IsTurnedColumn();
  // Whether the domain's lines are a column of running text (see ColumnTests.cpp).
  bool IsRunningTextColumn();
  // Whether two live sub-domains stand side by side (apart across, overlapping down the page) and
  // each holds a column of running text.
  bool HasTextColumnsSideBySide();
  // Whether this sub-domain and another stand side by side as blocks read one after the other, not
  // as pieces of the same rows, though their lines share baselines: far apart (the white between
  // them wider than the narrower), three lines or more each, and one drawn wholly before the other
  // or the right one set flush right with words in every line (a letter's recipient and sender).
  bool StandsApartFrom(PDFObjectDomain* other);
  // The white between every two sub-domains that stand apart so: no line is read across it.
  std::vector<ColumnGutter> GuttersBetweenBlocksApart();
  void CutRegionsByMap(int pageWidth, int pageHeight);
  int GroupRunChainsIntoDomains();
  int SplitOffDropCaps();
  // For a word processor: frames each drop capital from the top of the first line beside it to the
  // letter's foot, the letter on its printed baseline in a line of that height.
  void FitDropCapFrames();
  int SplitMultiColumnDomains();
  // When blocks are read in order: cuts a text domain where a column beside it begins or ends or a
  // table stands between its lines; the returned count is of new domains.
  int SplitDomainsAtBlocks();
  // Cuts off a region's last line when it is set a tenth larger than the lines over it and runs
  // out past their right edge: a heading that stood close under a column's last paragraph, not
  // that paragraph's last line. The returned count is of new domains.
  int SplitHeadingsOffRegionFeet();
  // The text regions that a block floated among their lines parts (the lines beside the block
  // and those above or below it) joined again into one; the count of joins.
  int JoinTextAroundFloats();
  // When blocks are read in order: whether the box joining a and b would run over another block
  // of this domain's that neither a nor b reaches.
  bool JoinCrossesOtherBlock(PDFObject* a, PDFObject* b);
  // RTF and Word on a page with full-width text under a part set in columns: its text regions
  // and tables are written one after the other in the order a reader meets them, every region as
  // running text. False (nothing changed) on any other page.
  bool FlowBlocksInReadingOrder();
  void MergeNeighbourDomains();
  // The blocks standing between the rules of a table ruled row by row, one of them holding cells
  // of two rows, laid out again as one when their lines then join into rows; the count of tables.
  int GatherRuledTableBlocks();
  // On a page of sections set in columns one above the other (see PageSections.h), cuts the regions
  // that hold lines of two sections and gives the section of every region (none on any other page),
  // and the gutters of the page's columns of running text.
  RegionSections SplitRegionsAtSections();
  std::vector<ColumnGutter> TextColumnGutters();
  // How many sections set in columns of running text stand one above the other.
  int CountColumnSections();
  // The section of each block (region, table, box, picture) on such a page; empty on any other.
  std::unordered_map<const PDFObject*, int> SectionsOfBlocks();
  std::vector<SubDomainRecord> CollectSubDomains();
  std::vector<OverlapRecord> ComputeOverlaps(const std::vector<SubDomainRecord>& records, const PDFRect& rect) const;
  void MoveChildrenTo(PDFObjectDomain* target, int count);
  bool FitQuadToChildren(bool extend);
  void AccumulateContentBounds(bool textExtents, PDFRect& rect, bool extended);
  // Where the domain's own text stands: the runs with text, not the margins it was fitted to nor the
  // empty runs that end its lines there; its rectangle when it holds none.
  PDFRect GetTextExtent();
  // Moves the objects lying in rect into target (see ObjectMoveOptions); false only without a
  // target when something was to move. With an index of this domain's children only the children
  // near rect are looked at; the answer is the same.
  bool MoveObjectsInRect(PDFObjectDomain* target, const PDFRect& rect, ObjectMoveOptions& options,
                         const ChildBoxIndex* index = nullptr);

  // ----- Rule lines -----
  void BuildHVLines(tHVLineList& list, bool thinOnly, bool horizontalOnly, bool ownOnly);
  static void FreeHVLines(tHVLineList& list);
  static void FreeHVLine(tHVLineList& list, tHVLine* piece);
  static void RemoveDeletedHVLines(tHVLineList& list);
  static void AppendHVLine(tHVLineList& list, tHVLine* piece);
  static tHVLine* NewRectHVLine(PDFPathSegment* segment, int32_t colour, int32_t order);
  static tHVLine* NewStrokeHVLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, PDFPathSegment* segment,
                                  int32_t colour, int32_t lineWidth, int32_t order);
  static bool AppendHVLineSources(tHVLine* piece, PDFPathSegment* const* segments, int count);
  static int BlankHVLineSources(tHVLine* piece);
  static std::vector<tHVLine*> GetSortedHVLines(tHVLine* first, bool byRow);
  static void MergeCollinearHVLines(tHVLine* first);
  static bool MatchFrameOfFour(tHVLine* const pieces[4], PDFRect* outer, PDFRect* centre, int32_t* thickness);
  void ConvertThinRectsToLines();
  int RemoveEmptyPaths();

  // ----- Stages of text boxes, lines, paragraphs and flowing text -----
  // Flowing domain and special runs.
  void ChooseFlowingDomain();
  // The stages that lay out a copy of the page's text (or part of it) as one flowing column.
  void LayOutAsOneColumn();
  // Each band across the page whose regions stand clear of columns of running text, laid out again
  // as one column from copy's runs of those regions, replaces them when it is one column; copy
  // gives up the runs it lends. The count of bands replaced.
  int ReplaceBandsWithOneColumn(PDFObjectDomain& copy, const std::vector<ColumnGutter>& gutters);
  int MergeIntoFlowingDomain();
  bool RemoveEmptyLineRuns();
  // With keepTurnedText, lines of turned text stay (they are text shapes, but a cell reads them).
  int MoveGraphicsTo(PDFObjectDomain* target, bool keepTurnedText = false);
  bool ClassifyImagePage(bool* grey, bool* empty);
  bool ConvertUnderscoreRunsToLines();
  int SplitOversizedRunChains();
  void ScanProtectedRunChains();
  void RedecodeProtectedRuns();
  void RaiseImages();
  // Text boxes and fill.
  bool IsFramedPicture(const PDFRect& outer, int32_t width);
  void DetectDomainFill(const PDFRect& rect);
  static void ClearHVLineSources(tHVLine* rule);
  static void UndeleteHVLines(tHVLineList& list);
  // Line descriptors and fitting.
  void FitToRect(bool useOwnRect, bool clamp, const PDFRect& rect);
  void ClampLinesToRect(const PDFRect& rect);
  PDFTextRun* NewFillerRun(const PDFTextRun* model, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t baseline, int32_t fontSize, bool withMetricHeight);
  void FitQuadToLastLine();
  void FitTextMargins();
  void ComputeLineIndents(const PDFRect& rect);
  int GetContentMargins(const PDFRect& pageRect, PageMargins* out, const PageMargins* given);
  bool IsParagraphOutput() const;
  // Paragraphs.
  void BuildParagraphs(const PDFRect& rect, bool keepEdges);
  // The rectangle its paragraphs' indents are measured from: the page's text area (rect) for running
  // text, its own frame inside its margins for any other region.
  // (Its frame as it stands: BuildParagraphs fitted it to its children.)
  PDFRect ParagraphReference(const PDFRect& rect) const;
  // Flowing text.
  void BuildFlowingText(bool wholeDomain, bool textLinesOnly);
  // The flow role of each region written where it stands in the page's order (FlowRole).
  void MarkFlowRoles();
  void GetObjectBox(PDFObject* object, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
  // A frame of rule pieces starting at piece around a picture (or, unless picturesOnly, around text)
  // becomes a framed sub-domain; false when the pieces there frame nothing.
  bool BuildTextBox(tHVLine* piece, bool picturesOnly);

  // ----- Tables and text-box detection -----
  bool DetectTablesAndTextBoxes();
  int DetectMWordTextBoxes(bool picturesOnly);
  int DetectMWordTables();
  // A table drawn the way a word processor draws its borders, read from first on in list order.
  bool BuildTableFromRects(tHVLine* first);
  // The class of the piece at the cursor (corner, corner pair, horizontal bar, vertical bar,
  // other); the cursor moves past it and past deleted pieces after it.
  static int ClassifyNextRect(tHVLine*& cursor);
  // Takes ownership of table whatever the answer; false leaves the domain as it was.
  bool InstallTable(PDFTable* table, tHVLine* first, bool fromRuled);
  // Tables of the ruled-table detector; the number installed.
  int CollectHVLinesFromPathsForNewTable();

  // ----- Rule grids and junction tables -----
  // Collinear pieces merged, contained ones dropped, crossings cut, neighbours linked.
  bool MergeHVLines(tHVLineList& list);
  // Links pieces whose ends lie within tolerance of each other; links once set stay.
  static void LinkHVLines(tHVLine* first, int tolerance);
  static void RemoveContainedHVLines(tHVLine* first);
  static int CompareNestedHVLines(const tHVLine* p, const tHVLine* q);
  // p horizontal, q vertical: both are cut around their crossing, which becomes a piece of its own.
  static bool CutHVLinesAtCrossing(tHVLineList& list, tHVLine* p, tHVLine* q);
  static bool CutHVLineX(tHVLineList& list, tHVLine* q, int32_t x, int32_t width);
  static bool CutHVLineY(tHVLineList& list, tHVLine* q, int32_t y, int32_t height);
  static bool JoinStackedVerticalHVLines(tHVLine* first);
  static void TrimOverlappedHVLines(tHVLine* first);
  static void SortHVLines(tHVLineList& list);
  // 0 junction, 2 piece of a horizontal rule, 3 piece of a vertical rule, 4 none of these.
  static int ClassifyJunction(const tHVLine* piece);
  // Walks clockwise round one cell from the cursor (left on the cell's top-right corner), giving
  // the cell's borders to the table's current cell when a table is given. Walks are capped at
  // cap steps.
  bool TraceCellFrame(tHVLine*& cursor, tHVLine** bottomLeft, PDFTable* table, int cap);
  bool IsClosedHVLineRing(tHVLine* piece, int cap);
  bool BuildTableFromJunctions(tHVLineList& list, tHVLine* start);

 protected:
  std::vector<PDFObject*>& Children() { return children_; }

 private:
  struct OwnedLink {
    tLink rect;
    std::unique_ptr<char[]> target;
  };

  std::vector<PDFTextRun*> SortedRuns(int order, bool headsOnly) const;
  bool OrderChainsByParents();
  bool ChainsStandInOrder() const;
  bool ChainsCopySlotBySlot() const;
  // OrderChildrenByChains on children already compacted (sorting keeps them so).
  void OrderCompactChildrenByChains();
  void CopyFrameFrom(const PDFObjectDomain& source);
  bool CopyChainsFrom(const PDFObjectDomain& source);
  void DestroyChild(int i);
  // A new sub-domain of this page (document, root, options), with room made to adopt it; null
  // when memory runs out.
  PDFObjectDomain* CreateSubDomain();
  // Adds a filled sub-domain as a child and frames it on rect, fitted to its children; false (the
  // caller still owns it) when it cannot be added.
  bool AdoptSubDomain(PDFObjectDomain* domain, const PDFRect& rect);
  // Moves the chain starting at slot (its objects in the slots after it) into target; false, with
  // nothing moved, when target cannot make room.
  bool MoveChainTo(int slot, PDFObjectDomain* target);
  // Moves the chains of each group of source's slots after the first into a new sub-domain of this
  // one, framed on source's rect; first_after_columns, the first group read after the columns (or
  // SIZE_MAX). Then source is compacted and fitted to what stays; the count of new domains.
  int MoveSlotGroupsOut(PDFObjectDomain* source, const std::vector<std::vector<int>>& groups, size_t first_after_columns);
  // Cuts each block of notes in the page's margin where white of more than two of its lines parts
  // them (merges join the notes beside paragraphs far apart); the count of new domains.
  int SplitMarginStripsAtGaps();

  int32_t textBoxNumber_ = -1;
  DocumentContext* document_ = nullptr;
  std::vector<PDFObject*> children_;  // owned; a slot may be null between stages
  bool hasFrame_ = false;
  bool border_ = false;
  bool fill_ = false;
  bool shadow_ = false;
  int32_t borderColour_ = -1;
  int32_t frameFillColour_ = -1;
  int32_t shadowColour_ = -1;
  int32_t borderWidth_ = 0;
  int32_t shadowDx_ = 0;
  int32_t shadowDy_ = 0;
  int32_t marginLeft_ = 0;
  int32_t marginTop_ = 0;
  int32_t marginRight_ = 0;
  int32_t marginBottom_ = 0;
  double zoom_ = 1.0;
  bool cutRegions_ = false;
  bool joinShapes_ = false;
  int32_t pageWidth_ = 0;
  int32_t pageHeight_ = 0;
  PDFObjectDomain* root_ = nullptr;
  bool flowing_ = false;
  FlowRole flowRole_ = FlowRole::kNone;
  bool blocksInReadingOrder_ = false;
  bool marked_ = false;
  bool dropCap_ = false;
  bool afterColumns_ = false;
  int32_t backgroundColor_ = -1;
  int32_t alignment_ = -1;
  std::vector<OwnedLink> links_;
  bool sharingRules_ = false;
  std::unique_ptr<SharedRulePieces> sharedRules_;
  std::shared_ptr<const TextGutters> pageGutters_;
  PageSectionsMemo sectionsMemo_;
};

// A domain's type tells tables (3) and plain domains (4) apart; both are PDFObjectDomain.
inline bool IsDomainType(PDF_OBJECT_TYPE type) { return type == PDFOBJ_DOMAIN || type == PDFOBJ_TABLE; }
inline bool IsDomainObject(PDFObject* o) { return o != nullptr && IsDomainType(o->GetType()); }
inline bool IsLiveOfType(PDFObject* o, PDF_OBJECT_TYPE type) {
  return o != nullptr && !o->IsDeleted() && o->GetType() == type;
}
