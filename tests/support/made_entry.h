// Terminfo entries made by hand for the tests, in the dialects no shipped entry speaks,
// compiled with tic into a directory of their own that TERMINFO then names.
#pragma once
#include <string>

// Compiles source (one or more entries in terminfo's text form) into the tree at dir, made if
// missing; true when tic took it.
bool compile_entries(const std::string& dir, const std::string& source);
