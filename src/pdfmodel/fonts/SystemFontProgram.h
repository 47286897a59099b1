#pragma once
// The program of an installed face in the form a PDF embeds it: a TrueType face alone (taken out
// of a collection or of its Type 42 wrapper), the bare CFF program of an OpenType or CFF face, or
// a Type 1 program in its three parts with the encrypted part in binary.
#include <cstdint>
#include <string>

enum class EmbeddedProgramKind : uint8_t { kNone, kTrueType, kCFF, kType1 };

struct EmbeddedProgram {
  EmbeddedProgramKind kind = EmbeddedProgramKind::kNone;
  std::string bytes;
  int64_t length1 = 0, length2 = 0, length3 = 0;  // Type 1: clear text, encrypted part, trailer
};

// The program of face faceIndex of a font file's bytes; format is FreeType's name of the face's
// format ("TrueType", "CFF", "Type 1", "Type 42"). Kind none for other formats (bitmap faces,
// CID-keyed Type 1, CFF2, compressed web fonts) and for files that do not hold what they claim.
EmbeddedProgram ReadEmbeddedProgram(const std::string& file, int32_t faceIndex, const std::string& format);
