// The locale's character set, as the environment names it.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "term/codeset.h"

namespace {

// Only to learn the character set of the locale the environment names, found as setlocale
// would find it (one that is not there leaves C); the shell's own text rules stay in the C
// locale. A locale object of its own gives the same answer as setting and restoring the global
// locale, for about 190 KiB less peak memory. Null when there is none.
locale_t named_locale() {
  return newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
}

// The locale name the C library takes for LC_CTYPE from the environment: LC_ALL, LC_CTYPE,
// then LANG, the first that is set and not empty; "C" for none.
const char* environment_locale_name() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(var);
    if (name && *name) return name;
  }
  return "C";
}

}  // namespace

std::string utf8_locale_table(const char* name) {
  // language[_territory][.codeset][@modifier]; a name with a slash is not looked up this way.
  if (std::strchr(name, '/') || std::strlen(name) > 255) return {};
  const char* dot = std::strchr(name, '.');
  if (!dot || dot == name) return {};
  const char* modifier = std::strchr(dot, '@');
  const char* end = modifier ? modifier : dot + std::strlen(dot);
  // The C library's spelling of a codeset: letters and digits only, in lower case.
  std::string codeset;
  for (const char* p = dot + 1; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'A' && c <= 'Z') codeset += static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) codeset += static_cast<char>(c);
  }
  if (codeset != "utf8") return {};
  return std::string("/usr/lib/locale/") + std::string(name, dot) + ".utf8" +
         (modifier ? modifier : "") + "/LC_CTYPE";
}

bool codeset_is_utf8() {
  // Most terminals' locales are UTF-8 ones installed as a directory of their own (C.UTF-8 above
  // all), where the table's presence is the whole answer. The C library's own lookup would also
  // read its alias table and map the locale's tables: about 200 KiB of the shell's peak memory.
  // A locale of one's own (LOCPATH), or one kept in the archive, is looked up the full way.
  const char* locpath = std::getenv("LOCPATH");
  std::string table = utf8_locale_table(environment_locale_name());
  if ((!locpath || !*locpath) && !table.empty() && access(table.c_str(), R_OK) == 0) return true;
  return codeset_name() == "UTF-8";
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
  std::string name = codeset_name();
  // The C library's own conversion for the codeset, byte by byte: a byte that is a character on
  // its own (every one of a single-byte codeset) gets its code point. A conversion of its own,
  // closed after, where the locale's would stay cached for the rest of the process.
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int b = 0x80; b < 0x100; ++b) {
    char byte = static_cast<char>(b);
    char* in = &byte;
    size_t in_left = 1;
    unsigned char utf32[4] = {};
    char* out = reinterpret_cast<char*>(utf32);
    size_t out_left = sizeof utf32;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || out_left != 0)
      continue;
    uint32_t cp = utf32[0] | utf32[1] << 8 | utf32[2] << 16 | static_cast<uint32_t>(utf32[3]) << 24;
    if (cp >= 0xA0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) high[b - 0x80] = cp;
  }
  iconv_close(cd);
}

int codeset_byte(const uint32_t* high, uint32_t cp) {
  if (!high) return -1;
  for (int i = 0; i < 128; ++i)
    if (high[i] == cp) return 0x80 + i;
  return -1;
}
