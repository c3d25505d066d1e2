// UTF-8 labels: a menu file saved by a modern editor shows the same characters on the PC screen.
#include "menu/label_utf8.h"

#include <cstring>

#include "platform/cp437.h"

namespace {

// Bytes that are not UTF-8 are an older code page 437 file, kept exactly as they were.
bool is_utf8(const unsigned char* in, size_t n) {
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    int len = utf8_decode(in + i, n - i, &cp);
    if (len <= 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

}  // namespace

int label_utf8_unmappable(const char* s, int shown, uint32_t* first) {
  const auto* in = reinterpret_cast<const unsigned char*>(s);
  size_t n = std::strlen(s);
  if (!is_utf8(in, n)) return 0;
  int count = 0;
  for (size_t i = 0; i < n && shown-- > 0;) {
    uint32_t cp = 0;
    int len = utf8_decode(in + i, n - i, &cp);
    if (len > 1 && unicode_to_cp437(cp) < 0 && count++ == 0) *first = cp;
    i += static_cast<size_t>(len);
  }
  return count;
}

int convert_label_utf8(char* s) {
  auto* in = reinterpret_cast<unsigned char*>(s);
  size_t n = std::strlen(s);
  if (!is_utf8(in, n)) return static_cast<int>(n);
  // Each character shrinks to one byte, so the output never overtakes the input.
  size_t out = 0;
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    int len = utf8_decode(in + i, n - i, &cp);
    int byte = len > 1 ? unicode_to_cp437(cp) : in[i];
    in[out++] = static_cast<unsigned char>(byte < 0 ? label_unmappable : byte);
    i += static_cast<size_t>(len);
  }
  in[out] = 0;
  return static_cast<int>(out);
}
