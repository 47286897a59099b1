/*
 * Finds message texts by number in a table built at compile time. The lookup is a binary search,
 * so new entries must go in at their place in ascending id order, which a compile-time check
 * enforces. Texts come back exactly as stored, with placeholders such as %1 still in them for the
 * caller to fill.
 */
#include "StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

// The text points at a string literal, so a pointer handed out by the lookup stays valid for the
// whole run and must not be freed.
struct StringEntry {
  unsigned id;
  const char16_t* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {4, u"&About %1..."},
    {12, u"Could not initialize the PDF library. Exiting."},
    {18, u"Could not open file %1"},
    {22, u"About %1"},
    {29, u"Do you really want to quit?"},
    {31, u"%1 cannot be overwritten because it is open in another application (is it %2?). "
         u"Close this application and click Retry."},
    {32, u"%1 already exists.\nDo you want to replace it?"},
    {33, u"File \"%1\" is password protected."},
    {38, u"Converting file \"%1\"..."},
    {42, u"Ready."},
    {49, u"Select an output folder."},
    {51, u"MFC Error:\n%1"},
    {52, u"Converting page %1!d!/%2!d! of file %3..."},
    {53, u"Performing OCR. Recognized %1!d!%% of %2..."},
    {61, u"Cannot open file because of password."},
    {63, u"Please select a PDF file."},
    {65, u"Range is invalid."},
    {67, u"Please enter a password for opening the document."},
    {69, u"Please enter a password for accessing specific functions."},
    {71, u"%1 already has a password set. To change the password, please enter the old Document Open Password."},
    {73, u"Can't overwrite %1 because it is the original file. Please select another name."},
    {304, u"Word Document (DOC)"},
    {305, u"Web Page (HTML)"},
    {306, u"Rich Text Format (RTF)"},
    {307, u"Plain Text (TXT)"},
    {308, u"Excel Document (XLS)"},
    {309, u"Image (JPEG)"},
    {310, u"Image (TIFF)"},
    {311, u"File"},
    {312, u"Select Range"},
    {313, u"1 file converted"},
    {314, u"%1!d! files converted"},
    {324, u"PowerPoint (PPT)"},
    {356, u"%1 will open this document in its default editor. Please print the document to %2"},
    {358, u"You have to select at least 2 files to merge."},
    {359, u"You must select a valid PDF file."},
    {360, u"Destination folder must be a valid directory."},
    {361, u"Pages per file must be in range."},
    {371, u"None"},
    {379, u"Low (40-bit RC4) - Acrobat 3.0 and later"},
    {380, u"High (128-bit RC4) - Acrobat 5.0 and later"},
    {381, u"High (128-bit AES) - Acrobat 7.0 and later"},
};

// An entry placed out of order stops the build here. Equal ids pass the check, and the lookup
// would then return the first of them.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

}  // namespace

const char16_t* FindResourceString(unsigned id) {
  // lower_bound gives the first entry whose id is not below the key, which need not be a match: 34
  // lands on 38 and yields null.
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const StringEntry& entry, unsigned key) { return entry.id < key; });
  // The end test has to come first, because an id above 381 leaves nothing to dereference.
  return it != std::end(kStrings) && it->id == id ? it->text : nullptr;
}
