// The character set of the locale the environment names, which the terminal is taken to use.
#pragma once
#include <cstdint>
#include <string>

// Whether it is UTF-8.
bool codeset_is_utf8();
// Its name as the C library gives it ("ISO-8859-7", "ANSI_X3.4-1968" for the C locale).
std::string codeset_name();
// The characters its bytes 0x80-0xFF are on their own: high[byte - 0x80], 0 for none.
void codeset_read_high(uint32_t high[128]);
// The byte that is cp in the codeset whose high bytes are high (nullptr for none), or -1.
int codeset_byte(const uint32_t* high, uint32_t cp);

// Where a locale of that name keeps its character table when it is a UTF-8 one installed as a
// directory of the system's ("C.UTF-8": /usr/lib/locale/C.utf8/LC_CTYPE); empty for a name
// that names no UTF-8 codeset, or one the C library would not look up as a plain name.
std::string utf8_locale_table(const char* name);
