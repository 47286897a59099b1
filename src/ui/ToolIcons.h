#pragma once
// The 50 x 50 tool icons of the page-tools dialogs' header band, drawn at run time: a page with
// a coloured badge per tool (split 91, extract 92, insert 93, merge 94, delete 95, passwords 96,
// permissions 1003, encrypt 342).
#include <wx/bitmap.h>

wxBitmap MakeToolIcon(int iconId);
