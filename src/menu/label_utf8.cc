// UTF-8 labels: a menu file saved by a modern editor shows the same characters on the PC screen.
#include "menu/label_utf8.h"

#include <cstring>

#include "platform/cp437.h"

int convert_label_utf8(char* s) {
  auto* in = reinterpret_cast<unsigned char*>(s);
  size_t n = std::strlen(s);
  bool wide = false;
  // First pass only checks, so a label that cannot be converted is left exactly as it was.
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    int len = utf8_decode(in + i, n - i, &cp);
    if (len <= 0) return static_cast<int>(n);
    if (len > 1) {
      if (unicode_to_cp437(cp) < 0) return static_cast<int>(n);
      wide = true;
    }
    i += static_cast<size_t>(len);
  }
  if (!wide) return static_cast<int>(n);
  size_t out = 0;
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    int len = utf8_decode(in + i, n - i, &cp);
    in[out++] = static_cast<unsigned char>(len > 1 ? unicode_to_cp437(cp) : in[i]);
    i += static_cast<size_t>(len);
  }
  in[out] = 0;
  return static_cast<int>(out);
}
