#pragma once
// The type sizes of a domain's lines: what tells its running text from a heading or a footnote.
#include <cstddef>
#include <map>
#include <vector>

class PDFObjectDomain;

// The largest type size of each line of a domain, in its children's order.
std::vector<int> LineSizes(PDFObjectDomain& d);

// The type size most lines of a domain are set in: its running text (0 without lines).
int BodySize(PDFObjectDomain& d);

// How many characters of the domain's text runs are set in each type size: by characters, not by
// lines, as a column joined into one chain of runs has a single line.
std::map<int, std::size_t> CharactersBySize(PDFObjectDomain& d);
