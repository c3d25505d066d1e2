// The locale's character set, as the environment names it.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <cwchar>

#include "term/codeset.h"

namespace {

// Only to learn the character set of the locale the environment names, found as setlocale
// would find it (one that is not there leaves C); the shell's own text rules stay in the C
// locale. A locale object of its own gives the same answer as setting and restoring the global
// locale, for about 190 KiB less peak memory. Null when there is none.
locale_t named_locale() {
  return newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
}

}  // namespace

bool codeset_is_utf8() {
  locale_t named = named_locale();
  if (!named) return false;
  bool utf8 = std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
  freelocale(named);
  return utf8;
}

std::string codeset_name() {
  locale_t named = named_locale();
  if (!named) return "ANSI_X3.4-1968";
  std::string name = nl_langinfo_l(CODESET, named);
  freelocale(named);
  return name;
}

void codeset_read_high(uint32_t high[128]) {
  for (int i = 0; i < 128; ++i) high[i] = 0;
  locale_t named = named_locale();
  if (!named) return;
  // The C library's own conversion for the locale, byte by byte: a byte that is a character on
  // its own (every one of a single-byte codeset) gets its code point; wchar_t is Unicode here.
  locale_t was = uselocale(named);
  for (int b = 0x80; b < 0x100; ++b) {
    char byte = static_cast<char>(b);
    wchar_t wc = 0;
    std::mbstate_t state{};
    size_t n = std::mbrtowc(&wc, &byte, 1, &state);
    if (n == 1 && wc >= 0xA0 && wc <= 0x10FFFF && (wc < 0xD800 || wc > 0xDFFF))
      high[b - 0x80] = static_cast<uint32_t>(wc);
  }
  uselocale(was);
  freelocale(named);
}
