#pragma once
// The character formatting in force in the RTF output, so that each change of format writes only
// the control words that differ.
#include <cstdint>
#include <string>

struct RTFCharState {
  int32_t font = -1;
  int32_t size = 0;
  int32_t color = 0;  // colour table index
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool smallCaps = false;
  bool caps = false;
  bool shadow = false;
  bool superscript = false;
  bool subscript = false;
  int32_t raise = 0;
  int32_t lower = 0;
  int32_t scale = 100;
  int32_t kerning = -1;  // the \kerning in force; -1 the reader's own after \plain
  int32_t trailingSpacing = 0;  // of the format in force, for the last character of each text
  int32_t expanded = 0;         // the \expndtw in force

  // Moves the state to the wanted one and appends the control words that do it (nothing when
  // the two are equal), followed by one space when anything was written.
  void ChangeTo(const RTFCharState& wanted, std::string& out);
};
