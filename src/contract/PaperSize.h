#pragma once
// The paper a page size (twips) matches, as a Windows paper id.
#include <cstdint>

// The id of the paper for width x height in twips, or -1 when no paper holds the page either way.
// landscape is set to 0 first and to 1 when the match is the paper turned sideways.
int32_t find_paper_size(int32_t width, int32_t height, int32_t* landscape);
