// Fuzz target: split_words, trim_blanks and read_decimal over one buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "menu/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the word table size, as callers use 4 and 64.
  int max = 1 + data[0] % 70;
  std::vector<char> text(data + 1, data + size);
  text.push_back(0);
  std::vector<char> copy = text;
  int n = trim_blanks(copy.data());
  if (n != static_cast<int>(std::strlen(copy.data()))) std::abort();
  std::vector<char*> words(static_cast<size_t>(max));
  int count = split_words(text.data(), words.data(), max);
  if (count < 0 || count > max) std::abort();
  char* end = text.data() + text.size();
  for (int i = 0; i < count; ++i) {
    char* w = words[static_cast<size_t>(i)];
    if (w < text.data() || w >= end) std::abort();
    read_decimal(w);
  }
  for (int i = count; i < max; ++i)
    if (words[static_cast<size_t>(i)]) std::abort();
  return 0;
}
