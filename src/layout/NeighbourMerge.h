#pragma once
// The neighbour merge of sub-domains, in two forms that reach the same result: the plain one tests
// every pair as the rules state them; the fast one (the stage's own) asks only what can change the
// answer. The tests compare the two.
class PDFObjectDomain;

enum class NeighbourMergeMode { kPlain, kFast };

void RunNeighbourMerge(PDFObjectDomain& domain, NeighbourMergeMode mode);
