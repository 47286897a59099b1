#pragma once
// The marks that end a sentence, and those that show a line goes on with the sentence before it,
// in Latin text and in Chinese, Japanese and Korean.

// Full stops of Latin text and of Chinese, Japanese and Korean: 。．！？ and the half-width ｡.
bool EndsSentence(char16_t c);

// Quotation marks and brackets that close after a full stop: 。」 and ." end the sentence too.
bool ClosesAfterStop(char16_t c);

// A line that begins so goes on with the sentence before it: a small Latin letter (the stop was an
// abbreviation's), or a mark that never begins a line (a comma, a closing bracket or quote).
bool GoesOnWithSentence(char16_t c);
