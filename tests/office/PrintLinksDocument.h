#pragma once
// printlinks.docx (made from printlinks.fodt) as a printed PDF of it should read: its links over
// their words, going where they went, and their text in the document's own colours. Its recoloured
// copy's print (recoloured-print.pdf, from recoloured.fodt) reads the same once its links are back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfCharColours.h"
#include "PdfLinkAreas.h"

// The link that runs on to the next line takes an annotation a line; pdftotext reads "Map", whose
// letters have two colours (and are three records), as three words; the bookmark's link goes to
// the next page.
inline void ExpectPrintLinksDocumentLinks(const std::string& pdf) {
  testsupport::ExpectLinksOverTheirWords(pdf, {{0, "the survey website", "https://example.org/harbour"},
                                               {0, "the soundings of the harbour office", "mailto:office@example.org", 2},
                                               {0, "M a p", "https://example.org/map"},
                                               {0, "the inventory", "#1"}});
}

inline void ExpectPrintLinksDocumentColours(const std::vector<PdfCharLine>& lines) {
  EXPECT_EQ(CharsColoured(lines, "0,0,128"), "thesurveywebsitethesoundingsoftheharbouroffice");
  EXPECT_EQ(CharsColoured(lines, "192,0,0"), "Ma");
  EXPECT_EQ(CharsColoured(lines, "0,0,255"), "p");
  EXPECT_EQ(CharsColoured(lines, "0,112,0"), "theinventory");
  EXPECT_NE(CharsColoured(lines, "0,0,0").find("Inventoryofthemoorings"), std::string::npos);
}
