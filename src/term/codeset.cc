// The locale's character set, as the environment names it.
#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "term/codeset.h"

bool codeset_is_utf8() {
  // Only to learn the character set of the locale the environment names, found as setlocale
  // would find it (one that is not there leaves C); the shell's own text rules stay in the C
  // locale. A locale object of its own gives the same answer as setting and restoring the global
  // locale, for about 190 KiB less peak memory.
  locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (!named) return false;
  bool utf8 = std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
  freelocale(named);
  return utf8;
}
