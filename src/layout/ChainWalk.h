#pragma once
// Walks along chains (previous/next links of page objects) that end even on a damaged chain, and
// the check of a domain tree that the tests run after every stage.
#include <string>

class PDFObject;
class PDFObjectDomain;

// No page holds this many objects; a walk that gets this far is going round a cycle.
inline constexpr int kMaxChainSteps = 1 << 22;

// The last object of the chain through object (object itself without a next one).
PDFObject* ChainTailOf(PDFObject* object);
// The first object of the chain through object.
PDFObject* ChainHeadOf(PDFObject* object);

// Empty when the tree is sound: every object held by one slot of one domain only, chains linked
// both ways without cycles, no live object linked to a deleted one, and (when checkParents) every
// child naming its domain as parent. Otherwise a description of the first fault found.
std::string CheckDomainTree(PDFObjectDomain* root, bool checkParents);
