#pragma once
// The children of one domain indexed by the boxes that a move by rectangle tests, so that many
// moves out of one domain (one per region of a page) look only at the children near each
// rectangle. The index holds slot numbers; it stays valid while the children keep their boxes and
// no child that a move may take is added.
#include <vector>

#include "BoxGrid.h"
#include "PageGeometry.h"

class PDFObject;
class PDFObjectDomain;

// The box of an object as a move by rectangle measures it.
PDFRect MoveBox(PDFObject* object);

class ChildBoxIndex {
 public:
  explicit ChildBoxIndex(const PDFObjectDomain& domain);
  // Slots, ascending, of the children whose boxes may meet rect.
  void Query(const PDFRect& rect, std::vector<int>& slots) const;

 private:
  BoxGrid grid_;
  std::vector<int> slots_;
  mutable std::vector<int> entries_;
};
