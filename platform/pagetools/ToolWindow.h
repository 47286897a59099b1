#pragma once
// The window each tool shows: its header picture, what the tool is for, and a Close button.
#include <cstdint>

struct ToolDescription {
  const char* title;
  const char* purpose;
  uint32_t colour;  // 0xRRGGBB of the header picture
};

// Shows the tool's window modally; returns when it is closed. Without a running toolkit
// (no application object) it returns at once.
void ShowToolWindow(const ToolDescription& tool, int32_t headerPicture);
