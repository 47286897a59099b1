#pragma once
// The 50 x 50 tool icons of the page-tools dialogs' header band, drawn at run time: a page with
// a coloured badge per tool (split 91, extract 92, insert 93, merge 94, delete 95, passwords 96,
// permissions 1003, encrypt 342).
#include <wx/bitmap.h>

wxBitmap MakeToolIcon(int iconId);

// The preview's navigation icons: 97 zoom out and 102 zoom in (22 x 22), 98 previous, 99 next,
// 100 last and 101 first page (23 x 23), on the transparent colour NavigationIconBackground().
wxBitmap MakeNavigationIcon(int iconId);
wxColour NavigationIconBackground();
