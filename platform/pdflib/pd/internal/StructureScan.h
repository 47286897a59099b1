#pragma once
// What readers do with a file whose trailer (or catalog) is too damaged for qpdf's repair: they read
// the objects the file holds and take the document's structure from those.
#include <string>
#include <vector>

// Updates to append to the bytes of a PDF file, each giving it a sound cross-reference stream for
// every object a scan of the file finds (those in object streams too), the most faithful first:
// leading to the last catalog the file holds; to a new catalog over the root of the last page tree
// it holds; to a new catalog over a page tree of every page object it holds, in file order. None when
// the file holds no page objects.
std::vector<std::string> StructureUpdates(const std::string& bytes);
