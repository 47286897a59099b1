#pragma once
// Reads a window's outline back from the X server (kept apart: X11's macros clash with other headers).
#include <array>
#include <string>
#include <vector>

// The bounding-shape rectangles (x, y, width, height) of the window named `title`; empty when no
// such window exists or it has no shape. toolkitDisplay is the toolkit's own connection (an X
// Display): the server has done all it was asked on it before the outline is read.
std::vector<std::array<int, 4>> ServerShapeRectangles(const std::string& title, void* toolkitDisplay);
