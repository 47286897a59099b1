#pragma once
// Looks at an Office file before the office suite gets it. The suite opens nearly anything (an
// empty file as a new document, noise as plain text) and a password-protected file only fails
// with a general error; the user is told plainly instead, before any suite starts.
#include <string>

enum class OfficeFileKind { Word, Excel, Presentation, Publication };

// Throws OfficeError when the file is missing, empty, protected by a password, damaged, or a
// container that holds no document of the kind. Word and Excel files that are no container (text,
// RTF, HTML) pass: the suite's reading of them is judged by RefuseUnexpectedReading. Presentations
// and publications are containers or nothing.
void CheckOfficeFile(const std::string& path, OfficeFileKind kind);

// Names what the kind is for messages: "a Word document", "an Excel workbook", ...
const char* OfficeKindText(OfficeFileKind kind);

// The lower-case last extension of the path's file name, with its dot; "" without one.
std::string LowerExtension(const std::string& path);
