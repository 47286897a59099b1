#pragma once
// The parts of a Word document that are the same in every file this writer makes.
#include <cstdint>
#include <vector>

// The compound-object stream (106 bytes): class, user type, clipboard format and program id.
std::vector<uint8_t> WordCompObj();
// The style sheet (158 bytes): "Normal" and "Default Paragraph Font".
std::vector<uint8_t> WordStyleSheet();
// The document properties (500 bytes).
std::vector<uint8_t> WordDop();
