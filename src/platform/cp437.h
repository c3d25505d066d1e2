// Code page 437, the character set of the text screen, and its relation to Unicode.
#pragma once
#include <cstddef>
#include <cstdint>

// The Unicode glyph the PC showed for this byte (0x00 gives 0).
uint32_t cp437_to_unicode(unsigned char byte);
// The byte for this code point, or -1 when code page 437 has no such character.
int unicode_to_cp437(uint32_t code_point);
// The capital of a letter whose capital code page 437 also has (a-z, and the ten accented and
// Greek pairs such as é and É); every other byte unchanged, capitals included.
int cp437_fold_upper(int c);
// Decodes one UTF-8 character from s[0..n): its length, 0 when the bytes begin one but n is too
// short for it, -1 when they are not UTF-8 (overlong forms and surrogates included).
int utf8_decode(const unsigned char* s, size_t n, uint32_t* code_point);
// Encodes a code point (at most U+10FFFF) into out (room for 4); returns the length.
int utf8_encode(uint32_t code_point, char* out);
