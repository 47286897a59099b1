#pragma once
// Quoting and unquoting the strings of call scripts. UTF-16 texts are shown as UTF-8 with escapes
// for control characters and lone surrogates; narrow strings (links, face names) byte for byte.
#include <string>
#include <string_view>

namespace writer_script {

std::string QuoteText(std::u16string_view text);
std::string QuoteBytes(std::string_view bytes);
// body is what stood between the quotes. Throw WriterScriptError on a bad escape.
std::u16string UnquoteText(std::string_view body);
std::string UnquoteBytes(std::string_view body);

}  // namespace writer_script
