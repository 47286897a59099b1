#pragma once
// Page trees mended before qpdf reads the pages of a document, as other readers recover them.
#include <qpdf/QPDF.hh>

#include <functional>

// Whether the file's cross-reference table lists an object (that q may not be able to read).
using ListedInFile = std::function<bool(QPDFObjGen)>;
// An object q could not read, as far as its text reads; null when nothing of it does.
using SalvageObject = std::function<QPDFObjectHandle(QPDFObjGen)>;

// Leaves out the kids of the page tree that are no pages or nodes and the nodes met before (a loop,
// a node hung twice); a kid whose object the file lists but that cannot be read becomes the page
// that can be read of its text, or a blank page (when its header is damaged, say); pages whose
// /Parent is a node that lost kids so, and that the tree no longer reaches, are hung back where
// those kids stood; every /Count becomes the pages below it. Returns whether the tree was damaged
// (missing, or anything mended but the counts).
bool MendPageTree(QPDF& q, const ListedInFile& listed, const SalvageObject& salvage);
