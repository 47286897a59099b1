#pragma once
// The letters a run of text is shown in, for the writers that have no character format of their own
// for capitals: all capitals change the small letters into capitals; small capitals keep the page's
// letters as they are, capitals and small letters both, for the font draws the difference.
#include <string>
#include <string_view>

#include "MSWordCharFormat.h"

std::u16string ShownLetters(const MSWordCharFormat& format, std::u16string_view text);
