/*
 * Stateless tests of a single UTF-16 unit against fixed lists of marks; a mark that closes after a
 * stop also counts as going on with the sentence.
 */
#include "SentenceMarks.h"

bool EndsSentence(char16_t c) {
  return c == u'.' || c == u'!' || c == u'?' || c == 0x3002 || c == 0xFF0E || c == 0xFF01 || c == 0xFF1F ||
         c == 0xFF61;
}

bool ClosesAfterStop(char16_t c) {
  return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == 0x2019 || c == 0x201D || c == 0x00BB ||
         c == 0x300D || c == 0x300F || c == 0x3011 || c == 0x300B || c == 0x3009 || c == 0xFF09 || c == 0xFF3D;
}

bool GoesOnWithSentence(char16_t c) {
  // 0x00F7, the division sign, sits among the Latin-1 small letters and is left out.
  return (c >= u'a' && c <= u'z') || (c >= 0x00DF && c <= 0x00FF && c != 0x00F7) || ClosesAfterStop(c) ||
         c == u',' || c == u';' || c == u':' || c == 0x3001 || c == 0xFF0C || c == 0xFF1B || c == 0xFF1A;
}
