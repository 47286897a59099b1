#pragma once
// Page trees mended before qpdf reads the pages of a document, as other readers recover them.
#include <qpdf/QPDF.hh>

#include <functional>
#include <vector>

// Whether the file's cross-reference table lists an object (that q may not be able to read).
using ListedInFile = std::function<bool(QPDFObjGen)>;
// An object q could not read, as far as its text reads; null when nothing of it does.
using SalvageObject = std::function<QPDFObjectHandle(QPDFObjGen)>;
// The objects whose text the file holds (those salvage may read), in order.
using ObjectsWithText = std::function<std::vector<QPDFObjGen>()>;

// Leaves out the kids of the page tree that are no pages or nodes and the nodes met before (a loop,
// a node hung twice); a kid whose object the file lists but that cannot be read becomes the page
// that can be read of its text, or a blank page (when its header is damaged, say); pages whose
// /Parent is a node that lost kids so, and that the tree no longer reaches, are hung back where
// those kids stood; every /Count becomes the pages below it. Returns what was mended.
struct PageTreeMending {
  bool damaged = false;             // missing, or anything mended but the counts
  std::vector<QPDFObjGen> blank;    // pages that could not be read at all
  std::vector<QPDFObjGen> partly;   // pages read as far as their damage allowed
  std::vector<QPDFObjGen> found;    // pages hung back
  std::vector<QPDFObjGen> nodes;    // nodes that lost kids
  int64_t leftOut = 0;              // kids that were no pages or nodes
};
PageTreeMending MendPageTree(QPDF& q, const ListedInFile& listed, const SalvageObject& salvage,
                             const ObjectsWithText& withText);
