// The checker's text: line prefixes, labels shown as the screen shows them, text as written.
#include "check/check_text.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/unicode.h"

// Builds the strings that the checker's messages are joined from, choosing between UTF-8 and code
// page 437 for labels.
std::string line_prefix(int number) {
  return "line " + std::to_string(number) + ": ";
}

std::string glyph_of(unsigned char c) {
  char utf8[4];
  uint32_t cp = cp437_to_unicode(c);
  return std::string(utf8, static_cast<size_t>(utf8_encode(cp ? cp : ' ', utf8)));
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  // One invalid byte sends the whole label to code page 437: "Caf" plus byte 0x82 comes out as
  // "Café".
  if (utf8_valid(s.data(), s.size())) {
    for (size_t at = 0; at < s.size();) {
      text_cluster cl;
      size_t len = next_cluster(s.data() + at, s.size() - at, &cl);
      if (cl.shown)
        out.append(s, at, len);
      else
        out += unicode_unshown;
      // Steps over the whole cluster, so an unshown one of several bytes gives a single mark.
      at += len;
    }
  } else {
    for (unsigned char c : s) out += glyph_of(c);
  }
  return out + "\"";
}

std::string as_written(const std::string& s) {
  return "\"" + s + "\"";
}
