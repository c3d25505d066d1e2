// Locales in other codesets, made with localedef in a directory of the test's own, for the
// programs to find through LOCPATH.
#pragma once
#include <string>
#include <vector>

// Compiles locale source (fr_FR, el_GR, ...) in charmap (ISO-8859-1, KOI8-R, ...) into dir.
// Returns the environment that selects it (LOCPATH=dir, LANG=name, LC_ALL unset by being
// empty; for the sanitizers, the C library's own keeping of the LOCPATH it split not taken for
// a leak of ours), or an empty list when localedef failed.
std::vector<std::string> make_locale(const std::string& dir, const std::string& source,
                                     const std::string& charmap);
