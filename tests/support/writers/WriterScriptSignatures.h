#pragma once
// What each writer operation takes, in declaration order.
#include <string_view>
#include <vector>

#include "WriterScript.h"

namespace writer_script {

enum class Arg { Int, Bool, Text, Link, Picture, PictureSize, CharFormat, ParaFormat, TextBox, Image, Cell };

struct Signature {
  WriterOp op;
  const char* name;
  std::vector<Arg> args;
};

const Signature& SignatureOf(WriterOp op);
// Null when no operation has that name.
const Signature* SignatureNamed(std::string_view name);

}  // namespace writer_script
