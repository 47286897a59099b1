#pragma once
// The abstract page object: what every path, image, text run, clip container and layout domain
// shares (matrix, corners and bounds on the page, colours, line width, opacities, a copy of the
// graphic state, drawing order, chain links, owning domain, shared clip), and the operations through
// which the layout stages and the writers treat them alike. Page geometry is in twips, y downward.
#include <cstdint>

#include "ASFixed.h"
#include "PDFGraphicState.h"
#include "PageGeometry.h"

class PDFObjectDomain;

enum PDF_OBJECT_TYPE : int32_t {
  PDFOBJ_SHAPE = 0,
  PDFOBJ_IMAGE = 1,
  PDFOBJ_TEXTRUN = 2,
  PDFOBJ_TABLE = 3,
  PDFOBJ_DOMAIN = 4,
  PDFOBJ_CLIPCONTAINER = 5,
};

class PDFObject {
 public:
  PDFObject() = default;
  PDFObject(const PDFObject&) = delete;
  PDFObject& operator=(const PDFObject&) = delete;

  // A copy owned by the caller, or null when memory runs out (or, for an image, without image data).
  virtual PDFObject* Clone() = 0;
  // Whether the object lies inside the quadrilateral; false unless a kind says otherwise.
  virtual bool IsInside(const PDFPoint quad[4]);
  // Same kind, colours, line width, opacities, matrix and graphic state.
  virtual bool IsEqual(PDFObject* other);
  virtual bool IsOpaque();
  virtual bool IsStroked();
  virtual bool IsFilled();
  // Maps the object's PDF geometry into page twips through m and zoom.
  virtual void Transform(const ASFixedMatrix* m, double zoom) = 0;
  virtual PDF_OBJECT_TYPE GetType() = 0;
  // Gives back the clip reference the object holds.
  virtual ~PDFObject();

  // Copies the state and derives the opacities and the plain flag; null resets the state. The
  // object's paint operation (or render mode) must be known first: a Multiply blend halves the
  // opacity of what is filled and of what is stroked.
  void SetGraphicState(const PDFGraphicState* gs, ASFixed fillAlpha, ASFixed strokeAlpha);
  // The embedded state, or null while it is unset.
  PDFGraphicState* GetGraphicState() { return graphicState_.IsUnset() ? nullptr : &graphicState_; }
  // The embedded state whether set or not.
  PDFGraphicState& GraphicState() { return graphicState_; }
  const PDFGraphicState& GraphicState() const { return graphicState_; }
  // The stroke width in EMU from the state's line width measured along the matrix's x direction.
  void UpdateLineWidth();
  void UpdateBounds();
  // Shapes first drop their off-page subpaths; text runs larger than the page become oversized.
  // Marks the object deleted when it lies off the page (seen as 8 x 8 cells: an object starting in
  // the ninth column or row, or ending more than a cell left of or above the page); true then.
  bool DeleteIfOffPage(int pageWidth, int pageHeight);
  // Unlinks the object from its chain and marks it dead; its owner frees it when it compacts.
  void MarkDeleted();
  bool IsDeleted() const { return deleted_; }

  // Chain links: LinkNext sets both directions and nothing else (unlink old neighbours first).
  PDFObject* LinkNext(PDFObject* other);
  void Unlink();
  void UnlinkPrev();
  PDFObject* UnlinkNext();
  PDFObject* GetPrev() const { return previous_; }
  PDFObject* GetNext() const { return next_; }

  // Every corner within 7 twips of the other's corresponding corner.
  bool IsSameQuad(const PDFObject* other) const;

  // The clip container that applies to the object (type 5), shared and counted: the new one gains a
  // share before the old one gives one back.
  void SetClip(PDFObject* clip);
  PDFObject* GetClip() const { return clip_; }
  // The counted sharing of a clip container by page objects: the container is marked deleted when
  // its last user gives its share back.
  void AddClipShare() { ++clipShares_; }
  void ReleaseClipShare();
  int32_t GetClipShares() const { return clipShares_; }

  void SetOpaqueContext(bool opaque) { opaqueContext_ = opaque; }
  bool IsOpaqueContext() const { return opaqueContext_; }
  bool IsPlain() const { return plain_; }
  ASFixed GetFillOpacity() const { return fillOpacity_; }
  ASFixed GetStrokeOpacity() const { return strokeOpacity_; }
  void SetFillOpacity(ASFixed v) { fillOpacity_ = v; }
  void SetStrokeOpacity(ASFixed v) { strokeOpacity_ = v; }

  // Copies the base part onto target (the anchored flag, links and parent excepted; the clip is
  // shared, counted). Every Clone starts with it.
  void CopyTo(PDFObject* target) const;

  const ASFixedMatrix& GetMatrix() const { return matrix_; }
  void SetMatrix(const ASFixedMatrix& m) { matrix_ = m; }
  PDFPoint* Quad() { return quad_; }
  const PDFPoint* Quad() const { return quad_; }
  const PDFRect& GetBounds() const { return bounds_; }
  void SetBounds(const PDFRect& r) { bounds_ = r; }
  // The rectangle that flowing text uses as its page box.
  const PDFRect& GetPageBox() const { return pageBox_; }
  void SetPageBox(const PDFRect& r) { pageBox_ = r; }

  int32_t GetFillColor() const { return fillColor_; }
  int32_t GetStrokeColor() const { return strokeColor_; }
  void SetFillColor(int32_t c) { fillColor_ = c; }
  void SetStrokeColor(int32_t c) { strokeColor_ = c; }
  int32_t GetLineWidth() const { return lineWidth_; }
  void SetLineWidth(int32_t emu) { lineWidth_ = emu; }

  int32_t GetOrderNumber() const { return orderNumber_; }
  void SetOrderNumber(int32_t n) { orderNumber_ = n; }
  PDFObjectDomain* GetParent() const { return parent_; }
  void SetParent(PDFObjectDomain* parent) { parent_ = parent; }
  const char* GetLinkTarget() const { return linkTarget_; }
  void SetLinkTarget(const char* target) { linkTarget_ = target; }

  bool IsAnchored() const { return anchored_; }
  void SetAnchored(bool v) { anchored_ = v; }
  // Made by the program (a copy, an inserted space, an outline, a frame) rather than read.
  bool IsGenerated() const { return generated_; }
  void SetGenerated(bool v) { generated_ = v; }
  // Drawn in front: its order number was moved past every other object's.
  bool IsInFront() const { return front_; }
  void SetInFront(bool v) { front_ = v; }
  bool IsRaised() const { return raised_; }
  void SetRaised(bool v) { raised_ = v; }

 protected:
  void SetPlain(bool v) { plain_ = v; }

 private:
  ASFixedMatrix matrix_;
  PDFPoint quad_[4];
  PDFRect bounds_;
  PDFRect pageBox_;
  int32_t fillColor_ = 0;
  int32_t strokeColor_ = 0;
  int32_t lineWidth_ = 0;
  bool anchored_ = false;
  const char* linkTarget_ = nullptr;  // borrowed from a domain's link list
  bool generated_ = false;
  bool plain_ = true;
  bool deleted_ = false;
  PDFObject* previous_ = nullptr;
  PDFObject* next_ = nullptr;
  bool opaqueContext_ = true;
  PDFObjectDomain* parent_ = nullptr;
  PDFGraphicState graphicState_;
  ASFixed fillOpacity_ = fixedOne;
  ASFixed strokeOpacity_ = fixedOne;
  int32_t orderNumber_ = -1;
  PDFObject* clip_ = nullptr;
  int32_t clipShares_ = 0;  // clip containers only: how many objects use this one
  bool front_ = false;
  bool raised_ = false;
};
