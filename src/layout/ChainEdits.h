#pragma once
// Edits of run chains that several stages share.
class PDFObjectDomain;
class PDFTextRun;

// Puts a space run sized to the gap between P and B into the chain (P, space, B) and into the
// domain; false, with the two runs left apart, when it cannot be made or kept.
bool InsertGapSpace(PDFObjectDomain& domain, PDFTextRun* P, PDFTextRun* B);
