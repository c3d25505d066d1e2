// UTF-8 labels: a menu file saved by a modern editor shows the characters it was written with.
#include "menu/label_utf8.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/unicode.h"

namespace {

// Walks the clusters of a UTF-8 label within `columns` columns; calls f(cluster, at) for each.
template <typename F>
size_t walk(const char* s, int columns, F f) {
  size_t n = std::strlen(s), at = 0;
  int used = 0;
  while (at < n) {
    text_cluster cl;
    size_t len = next_cluster(s + at, n - at, &cl);
    if (used + cl.width > columns) break;
    f(cl, at);
    used += cl.width;
    at += len;
  }
  return at;
}

// Printable ASCII alone, as most labels are: one column a byte, no cluster to find.
bool printable_ascii(const char* s, size_t* n) {
  const char* p = s;
  for (; *p; ++p)
    if (*p < 0x20 || *p > 0x7E) return false;
  *n = static_cast<size_t>(p - s);
  return true;
}

}  // namespace

int label_is_utf8(const char* s) {
  return utf8_valid(s, std::strlen(s));
}

int label_columns_within(const char* s, int columns) {
  if (columns <= 0) return 0;
  size_t n = 0;
  if (printable_ascii(s, &n)) return static_cast<int>(std::min(n, static_cast<size_t>(columns)));
  if (!label_is_utf8(s)) return static_cast<int>(strnlen(s, static_cast<size_t>(columns)));
  int used = 0;
  walk(s, columns, [&](const text_cluster& cl, size_t) { used += cl.width; });
  return used;
}

int label_columns(const char* s) {
  return label_columns_within(s, 1 << 30);
}

size_t label_bytes_within(const char* s, int columns) {
  if (columns <= 0) return 0;
  size_t n = 0;
  if (printable_ascii(s, &n)) return std::min(n, static_cast<size_t>(columns));
  if (!label_is_utf8(s)) return strnlen(s, static_cast<size_t>(columns));
  return walk(s, columns, [](const text_cluster&, size_t) {});
}

int cut_label(char* s, int columns) {
  s[label_bytes_within(s, columns)] = 0;
  return label_columns(s);
}

uint32_t label_initial(const char* s) {
  if (!*s) return 0;
  if (!label_is_utf8(s)) return cp437_to_unicode(static_cast<unsigned char>(s[0]));
  text_cluster cl;
  next_cluster(s, std::strlen(s), &cl);
  return cl.shown ? cl.points[0] : 0;
}

int label_unshown(const char* s, int columns, uint32_t* first) {
  if (!label_is_utf8(s)) return 0;
  int count = 0;
  walk(s, columns, [&](const text_cluster& cl, size_t at) {
    if (cl.shown) return;
    if (count++ == 0) {
      uint32_t cp = 0;
      size_t n = std::strlen(s + at);
      *first = utf8_decode(reinterpret_cast<const unsigned char*>(s + at), n, &cp) > 0 ? cp : 0;
    }
  });
  return count;
}
