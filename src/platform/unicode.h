// Unicode's own data, the same on every machine and in every locale (utf8proc): how many
// columns a character takes, where one character as the reader sees it (a grapheme cluster)
// ends, and case folding.
#pragma once
#include <cstddef>
#include <cstdint>

// The character a cluster that must not reach the terminal shows as.
constexpr char unicode_unshown = '?';
// Code points kept of one cluster: a letter with a few marks, an emoji sequence. Marks beyond
// them are left out.
constexpr int cluster_max_points = 8;

// One cluster of UTF-8 text, as the screen shows it.
struct text_cluster {
  size_t bytes = 0;   // UTF-8 bytes it was made of
  int width = 1;      // columns: 1 or 2
  bool shown = true;  // false: it shows as unicode_unshown (a control, a direction override,
                      // a format character, a lone combining mark, a code point not assigned)
  int count = 0;      // code points kept in points (NFC composed), at most cluster_max_points
  uint32_t points[cluster_max_points] = {};
};

// 1 when s[0..n) is UTF-8 throughout (no overlong forms, surrogates or cut-off characters).
int utf8_valid(const char* s, size_t n);
// Reads the cluster at the start of the UTF-8 text s[0..n) (n > 0, valid UTF-8) into *c.
// Returns the bytes it takes.
size_t next_cluster(const char* s, size_t n, text_cluster* c);
// The columns a code point takes on its own: 0 (a mark, a joiner), 1 or 2; -1 when it must not
// be sent (C0 and C1 controls, direction overrides and isolates, other format characters, line
// and paragraph separators, surrogates, code points not assigned).
int unicode_width(uint32_t cp);
// The code point a letter search compares: the character's simple case folding, so that both
// cases of a letter meet (Ж and ж, Σ and σ and ς).
uint32_t unicode_fold(uint32_t cp);
