// The shell's notion of words, numbers and case-blind matching, on terminated byte strings.
#pragma once
#include <cstdint>

// a-z less 32; every other byte unchanged.
int fold_upper(int c);
// 1 when one string, case folded, is a prefix of the other (an empty string matches all).
int prefix_match(const char* a, const char* b);
// Cuts white space from both ends in place; returns the new length.
int trim_blanks(char* s);
// Splits text in place into at most max words (double quotes group); returns the count.
// words[0..max) are all written, unused ones with nullptr.
int split_words(char* text, char** words, int max);
// Optional blanks, sign and decimal digits, wrapped to a signed 16-bit value.
int16_t read_decimal(const char* text);
// White space as the shell sees it: tab through carriage return, and space.
inline bool is_blank(int c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
