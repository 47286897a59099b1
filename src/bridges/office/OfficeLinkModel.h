#pragma once
// The hyperlink recolouring's document model over a word-processing document open in the suite.
// Sentences are the paragraphs, those in table cells included, in document order, and words the
// runs of one format in them (every colour of the text is still seen once); internal links
// ("#name") point at bookmarks; a bookmark that marks a place has the character printed there.
#include <memory>
#include <string>

#include "LinkDocModel.h"
#include "OfficeSuite.h"

// Opens the document hidden; throws OfficeError when it cannot.
std::unique_ptr<LinkDocModel> OpenOfficeLinkModel(const std::u16string& path,
                                                  const OfficeOptions& options = OfficeOptions());
