#pragma once
// Lays an analysed page (its tree of domains) onto a writer: domains become text boxes or flow
// regions, line chains become paragraphs fed one character at a time, oversized text becomes text
// shapes, tables become rows and cells, and shapes and pictures become paths and placed pictures.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ConversionOptions.h"
#include "FlowingLineDesc.h"
#include "MSWordParaFormat.h"
#include "MSWordTextBox.h"
#include "MSWordWriter.h"
#include "PageGeometry.h"
#include "WriterPicture.h"

class DocumentContext;
class PDFImage;
class PDFObject;
class PDFObjectDomain;
class PDFShape;
class PDFTable;
class PDFTextRun;

class DomainExport {
 public:
  // document gives the output type, the conversion flags and the statistics; it may be null.
  // zoom scales line widths (the page reader's zoom of the page).
  DomainExport(MSWordWriter* writer, DocumentContext* document, double zoom = 1.0);

  // Debug: outline the text area of the root domain.
  void SetFrameTextArea(bool on) { frameTextArea_ = on; }

  // One domain and everything in it; rect is the area available to it. Nothing for null
  // arguments.
  void WriteDomain(PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion, const PDFRect* rect, bool inCell);
  // A shape, a picture, or a reserved frame for a domain (its content comes with WriteDomain).
  void WriteGraphicObject(PDFObject* object);
  // A shape with the shapes chained after it, as one path.
  void WriteShapeObject(PDFShape* shape);
  // Line and fill style of a shape, picture or text run; nothing for other objects.
  void WriteShapeStyle(PDFObject* object, double zoom);
  void WriteImageObject(PDFImage* image);
  // A quad filled and outlined one eighth opaque, in front of the text.
  void DrawHighlightQuad(const PDFPoint corners[4], int32_t colour);

 private:
  // The frames hung on the lines of one paragraph: those read before it and those read after it.
  struct ParagraphFrames {
    std::vector<PDFObject*> lead;
    std::vector<PDFObject*> trail;
  };
  // What the lines of one domain walk remember of each other.
  struct LineState {
    bool lastWasEmptyLine = true;  // books drop empty lines at the top of a domain
    bool paragraphOpen = false;
    bool paragraphNoBreak = false;
    bool firstParagraph = true;  // no paragraph of the domain begun yet
    std::unordered_map<const PDFTextRun*, ParagraphFrames> frames;  // by the paragraph's first line
    std::vector<PDFObject*> trailing;  // the open paragraph's frames read after it
    const PDFTextRun* lastParagraph = nullptr;  // the first line of the domain's last paragraph, when frames hang on it
    bool inLastParagraph = false;  // the open paragraph is that one
    // Where the last line written stands across the page, and its foot with the space after it.
    int32_t paragraphLeft = 0, paragraphRight = 0, paragraphFoot = 0;
  };

  // A line of running text: its head, and its extent by its descriptor.
  struct FlowLine {
    PDFTextRun* head = nullptr;
    PDFRect extent{};
  };
  // Where the page's running text stands: a word processor sets each flowing domain after the one
  // before, so its first paragraph is spaced from there, not from the top of the text area; and a
  // column that begins above that place (it stands beside text already set) is a frame of its own.
  struct PageFlow {
    bool started = false;
    int32_t y = 0;  // below the last line of running text, with the space after its paragraph
    std::vector<FlowLine> lines;  // the lines of running text set so far
    const PDFObjectDomain* domain = nullptr;  // the domain set as running text now
    const PDFObjectDomain* column = nullptr;  // the column set in a frame of its own now
    PDFRect area{};  // the area the indents of running text are measured from
    PDFRect columnRect{};
    bool runsOn = false;  // the last paragraph of running text was left open for the next region
    std::vector<PDFRect> dropCaps;  // the page's drop capitals, which running text goes around
  };

  PDFDocumentOutputType OutputType() const;
  int32_t Flags() const;
  void Count(int counter);

  void WriteChildren(PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion, const PDFRect& rect,
                     bool inCell);
  std::vector<int> WritingOrder(PDFObjectDomain* domain);
  void WriteSubDomain(PDFObjectDomain* child, const PDFRect& rect);
  bool TracksPageFlow() const;
  bool StandsBesideFlow(PDFObjectDomain* child) const;
  bool FollowsFlow(PDFObjectDomain* child) const;
  bool OfFlowMeasure(PDFObjectDomain* child) const;
  void WriteColumnFrame(PDFObjectDomain* child, const PDFRect& rect);
  void PlaceInFlow(PDFObjectDomain* domain, const FLOWING_LINE_DESC& desc, bool first,
                   MSWordParaFormat* para);
  void CollectDropCaps(PDFObjectDomain* root);
  bool BesideDropCap(const FLOWING_LINE_DESC& desc) const;
  void AdvanceFlow(const PDFObjectDomain* domain, PDFTextRun* head, const FLOWING_LINE_DESC& desc);
  void WriteReservedFrames(PDFObjectDomain* domain, const PDFRect& rect);

  bool IsParagraphFrame(PDFObject* object) const;
  bool PlacesParagraphFrames() const;
  void CollectParagraphFrames(PDFObjectDomain* domain, const std::vector<int>& order, LineState& state);
  PDFRect FrameBox(PDFObject* frame) const;
  void SortInReadingOrder(std::vector<PDFObject*>& frames) const;
  void PlaceParagraphFrame(PDFObject* frame, const PDFRect& rect);
  void WriteFrameContent(PDFObject* frame, bool reserved, const PDFRect& rect);
  bool IsPlacedFrame(const PDFObject* object) const;
  void PlaceLeadFrames(PDFTextRun* head, bool paragraphBegun, LineState& state, const PDFRect& rect);
  void PlaceTrailFrames(bool noBreak, LineState& state, const PDFRect& rect);
  void EndParagraphWithFrames(const PDFObjectDomain* domain, bool noBreak, LineState& state, const PDFRect& rect);
  bool IsCarriedFrame(const PDFObject* object) const;
  void WriteFramesPlacedHere(const PDFRect& rect);
  void PlaceCarriedFrames(const PDFRect& rect);
  bool ReadAfterOpenParagraph(PDFObject* frame) const;
  void EndParagraphReadBefore(PDFObject* frame);
  void AdoptPageTables(PDFObjectDomain* root);
  const std::vector<PDFObject*>& AdoptedTables(const PDFObjectDomain* domain) const;
  bool IsAdoptedTable(const PDFObject* object) const;

  void WriteTextChain(PDFObjectDomain* domain, PDFTextRun* head, bool asTextBox, bool asFlowRegion, bool inCell,
                      LineState& state, const PDFRect& rect);
  void WriteTextShapeChain(PDFTextRun* head);
  void WriteTurnedLineAsParagraph(PDFObjectDomain* domain, PDFTextRun* head, bool inCell);
  void WriteRunText(PDFObjectDomain* domain, PDFTextRun* run, int32_t baseline, bool inCell);
  void CountChainCharacters(PDFTextRun* head, bool inCell);

  void WriteTable(PDFObjectDomain* domain, PDFTable* table);
  void WriteTableBox(PDFTable* table, int32_t anchorId);
  // Whether the writer keeps a frame reserved inside a paragraph for content written later (Word);
  // the others get an anchored table's frame before the paragraph it is anchored in.
  bool ReservesFrames() const;
  void WriteTableRow(PDFTable* table, int row, int32_t originX);

  MSWordWriter* writer_;
  DocumentContext* document_;
  double zoom_;
  bool frameTextArea_ = false;
  int32_t narrowerGap_ = 0;  // a negative spacing on the last character written, for the next to join
  PageFlow flow_;
  std::vector<const PDFObject*> leadColumns_;  // columns read before the region beside them (WritingOrder)
  std::vector<const PDFObject*> placedFrames_;  // frames placed at the start or end of their paragraph
  // Frames read after a paragraph that runs on into the next region, placed where it ends there.
  std::vector<PDFObject*> carriedFrames_;
  // Tables of the page read among the frames hung on a region's running text, by that region.
  std::unordered_map<const PDFObjectDomain*, std::vector<PDFObject*>> adoptedTables_;
  std::vector<PDFObject*> reservedHere_;  // carried frames reserved in the region written now
  int framed_ = 0;  // text boxes and table cells open around what is written now
  WriterPicture fillPicture_;  // the picture of the last SetFillStyle, kept until its path is painted
};

// Whether a turn (16.16 degrees) is nearer a quarter or three quarters than none or a half: such
// frames swap their width and height.
inline bool IsSidewaysAngle(int32_t angle) {
  constexpr int32_t kDegree = 1 << 16;
  return (angle >= 45 * kDegree && angle < 135 * kDegree) || (angle >= 225 * kDegree && angle < 315 * kDegree);
}

// A picture's frame from the quad it is drawn in: the quad's sides (q[2]-q[3] along its rows,
// q[3]-q[0] down its columns) and the upright box of the same centre, whose width and height are
// those sides swapped when the picture is turned sideways.
struct PictureFrame {
  int32_t across = 0;
  int32_t down = 0;
  PDFRect upright;
};
PictureFrame FrameOfPicture(const PDFPoint quad[4], int32_t angle);

// The frame a table is written in: its cells' bounds grown by half its widest border; false when it
// has no cells.
bool TableTextBox(const PDFTable& table, int32_t anchorId, MSWordTextBox* box);

// Whether any run of a line holds text (an empty line has no place across the page).
bool LineHasText(PDFTextRun* head);
// The extent of a line's text: across the page its runs with text, down it its descriptor's lines.
PDFRect LineTextExtent(PDFTextRun* head, const FLOWING_LINE_DESC& desc);

// The room a paragraph's lines get past their right edge, so that they break where they did in the
// writer's own fonts: no more than half what a line would need to take the next line's first word.
int32_t RunningTextSlack(const FLOWING_LINE_DESC& desc);

// Runs of a line in writing order: the order they are read in (right-to-left text from the right).
std::vector<PDFTextRun*> RunsInWritingOrder(PDFTextRun* head);
// The text of a line drawn as one shape, its runs in reading order.
std::u16string TextShapeText(PDFTextRun* head);
