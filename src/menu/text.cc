// Words, numbers and case-blind matching on terminated byte strings; nothing allocates.
#include "menu/text.h"

#include <cstring>

int fold_upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// The scan stops at the shorter string's end, so "SET" and "settings" match either way round.
int prefix_match(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (fold_upper(static_cast<unsigned char>(*a)) != fold_upper(static_cast<unsigned char>(*b)))
      return 0;
  }
  return 1;
}

int trim_blanks(char* s) {
  size_t n = std::strlen(s);
  // Without this return n - 1 would wrap to the largest size_t and index far outside s.
  if (n == 0) return 0;
  // The first character is left to the forward pass.
  for (size_t i = n - 1; i > 0 && is_blank(static_cast<unsigned char>(s[i])); --i) s[i] = 0;
  char* from = s;
  while (is_blank(static_cast<unsigned char>(*from))) ++from;
  size_t kept = std::strlen(from);
  std::memmove(s, from, kept + 1);
  return static_cast<int>(kept);
}

int split_words(char* text, char** words, int max) {
  for (int i = 0; i < max; ++i) words[i] = nullptr;
  int count = 0;
  bool in_word = false, quoted = false;
  char* p = text;
  // Reaching max ends the scan inside the last word, which so keeps the rest of the text uncut:
  // with max 2, "a b c" gives "a" and "b c".
  while (*p && count < max) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!in_word) {
      if (is_blank(c)) {
        ++p;
        continue;
      }
      quoted = c == '"';
      words[count++] = quoted ? p + 1 : p;
      in_word = true;
      if (!quoted) {
        ++p;
        continue;
      }
      // The byte after an opening quote belongs to the word whatever it is.
      if (p[1] == 0) break;
      p += 2;
      continue;
    }
    // A quote inside an unquoted word stays in it; blanks do not end a quoted one.
    if (quoted ? c == '"' : is_blank(c)) {
      *p = 0;
      in_word = false;
    }
    ++p;
  }
  return count;
}

int16_t read_decimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint16_t value = 0;
  // The cast keeps the value modulo 65536, so 40000 comes back as -25536; text without digits
  // gives 0.
  for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10 + (*p - '0'));
  if (negative) value = static_cast<uint16_t>(-value);
  return static_cast<int16_t>(value);
}
