#pragma once
// Page trees mended before qpdf reads the pages of a document, as other readers recover them.
#include <qpdf/QPDF.hh>

#include <functional>

// Whether the file's cross-reference table lists an object (that q may not be able to read).
using ListedInFile = std::function<bool(QPDFObjGen)>;

// Leaves out the kids of the page tree that are no pages or nodes and the nodes met before (a loop,
// a node hung twice); a kid whose object the file lists but that cannot be read (its header is
// damaged) becomes a blank page; pages whose /Parent is a node a loop was cut out of, and that the
// tree no longer reaches, are hung back under that node; every /Count becomes the pages below it.
// Returns whether the tree was damaged (missing, or anything mended but the counts).
bool MendPageTree(QPDF& q, const ListedInFile& listed);
