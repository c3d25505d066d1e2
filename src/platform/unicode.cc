// Widths, clusters and folding from utf8proc, which carries Unicode's tables.
#include "platform/unicode.h"

#include <dlfcn.h>
#include <utf8proc.h>

#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr auto compose = static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE);

// The library's calls, loaded the first time a character beyond ASCII needs them: an ASCII
// menu never maps the library or its tables (a session's memory, its time to the menu).
struct unicode_library {
  bool tried = false;
  bool loaded = false;
  decltype(&utf8proc_category) category = nullptr;
  decltype(&utf8proc_charwidth) charwidth = nullptr;
  decltype(&utf8proc_grapheme_break_stateful) grapheme_break = nullptr;
  decltype(&utf8proc_normalize_utf32) normalize = nullptr;
  decltype(&utf8proc_decompose_char) decompose_char = nullptr;
};

// Loaded once, kept for the life of the process.
unicode_library library;

template <typename F>
bool take(void* lib, const char* name, F* to) {
  void* at = dlsym(lib, name);
  std::memcpy(to, &at, sizeof *to);
  return at != nullptr;
}

// The library, or nullptr when it cannot be loaded: then every character beyond ASCII is a
// cluster of its own, one column wide, and case folding leaves it alone.
const unicode_library* unicode_tables() {
  unicode_library& l = library;
  if (!l.tried) {
    l.tried = true;
    void* lib = dlopen(VZ_UTF8PROC_SONAME, RTLD_NOW | RTLD_LOCAL);
    l.loaded = lib && take(lib, "utf8proc_category", &l.category) &&
               take(lib, "utf8proc_charwidth", &l.charwidth) &&
               take(lib, "utf8proc_grapheme_break_stateful", &l.grapheme_break) &&
               take(lib, "utf8proc_normalize_utf32", &l.normalize) &&
               take(lib, "utf8proc_decompose_char", &l.decompose_char);
  }
  return l.loaded ? &l : nullptr;
}

utf8proc_category_t category_of(uint32_t cp) {
  if (const unicode_library* u = unicode_tables())
    return u->category(static_cast<utf8proc_int32_t>(cp));
  bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
  return control ? UTF8PROC_CATEGORY_CC : UTF8PROC_CATEGORY_LO;
}

int charwidth_of(uint32_t cp) {
  const unicode_library* u = unicode_tables();
  return u ? u->charwidth(static_cast<utf8proc_int32_t>(cp)) : 1;
}

bool breaks_between(uint32_t a, uint32_t b, utf8proc_int32_t* state) {
  const unicode_library* u = unicode_tables();
  return !u || u->grapheme_break(static_cast<utf8proc_int32_t>(a), static_cast<utf8proc_int32_t>(b),
                                 state);
}

bool steers(uint32_t cp) {
  // Direction embeddings, overrides and isolates: reordering what follows them on a terminal
  // that runs the bidirectional algorithm.
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C;
}

// A code point that may follow the first of a cluster: marks, joiners, variation selectors,
// emoji modifiers and whatever a joiner joins. Format characters pass only here, and never the
// ones that steer.
bool joins(uint32_t cp) {
  if (steers(cp)) return false;
  auto cat = category_of(cp);
  switch (cat) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return false;
    default:
      return true;
  }
}

}  // namespace

int utf8_valid(const char* s, size_t n) {
  const auto* in = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    int len = utf8_decode(in + i, n - i, &cp);
    if (len <= 0) return 0;
    i += static_cast<size_t>(len);
  }
  return 1;
}

int unicode_width(uint32_t cp) {
  if (cp > 0x10FFFF || steers(cp)) return -1;
  switch (category_of(cp)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return -1;
    default:
      return charwidth_of(cp);
  }
}

size_t next_cluster(const char* s, size_t n, text_cluster* c) {
  *c = text_cluster{};
  const auto* in = reinterpret_cast<const unsigned char*>(s);
  // ASCII followed by ASCII (or nothing) is a cluster of its own: an ASCII menu never reaches
  // the tables, so it costs no more than it did.
  if (in[0] < 0x80 && (n == 1 || in[1] < 0x80)) {
    bool shown = in[0] >= 0x20 && in[0] < 0x7F;
    c->shown = shown;
    c->count = 1;
    c->points[0] = shown ? in[0] : static_cast<unsigned char>(unicode_unshown);
    return 1;
  }
  utf8proc_int32_t points[cluster_max_points];
  utf8proc_int32_t state = 0;
  uint32_t first = 0, prev = 0;
  size_t at = 0;
  int kept = 0;
  bool joined_well = true;
  while (at < n) {
    uint32_t cp = 0;
    int len = utf8_decode(in + at, n - at, &cp);
    if (len <= 0) {
      if (at == 0) at = 1;  // not UTF-8: one byte, shown as unshown
      break;
    }
    if (at > 0 && breaks_between(prev, cp, &state)) break;
    if (at == 0) first = cp;
    if (at > 0 && !joins(cp)) joined_well = false;
    if (kept < cluster_max_points) points[kept++] = static_cast<utf8proc_int32_t>(cp);
    prev = cp;
    at += static_cast<size_t>(len);
  }
  c->bytes = at;
  int w = kept > 0 ? unicode_width(first) : -1;
  if (w <= 0 || !joined_well) {
    c->shown = false;
    c->width = 1;
    c->count = 1;
    c->points[0] = static_cast<unsigned char>(unicode_unshown);
    return at;
  }
  c->width = w;
  // Composed, so that a letter written with its accent as a mark is the same letter (for the
  // search, and for a codeset that has it as one character).
  utf8proc_ssize_t m = kept;
  if (kept > 1 && unicode_tables()) m = unicode_tables()->normalize(points, kept, compose);
  if (m <= 0) m = kept;
  c->count = static_cast<int>(m);
  for (int i = 0; i < c->count; ++i) c->points[i] = static_cast<uint32_t>(points[i]);
  return at;
}

uint32_t unicode_fold(uint32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
  const unicode_library* u = unicode_tables();
  if (cp > 0x10FFFF || !u) return cp;
  utf8proc_int32_t out[4];
  int boundary = 0;
  utf8proc_ssize_t n =
      u->decompose_char(static_cast<utf8proc_int32_t>(cp), out, 4, UTF8PROC_CASEFOLD, &boundary);
  return n >= 1 ? static_cast<uint32_t>(out[0]) : cp;
}
