// Finding the file a program word names: the name as given, then with .com and .exe, here
// and along PATH.
#pragma once
#include <string>

// A word with a "." after its last "/" is tried as named; otherwise bare, then with ".com",
// then with ".exe". A word that does not begin with "/" is tried relative to the current
// directory when that directory is trusted (directory_is_trusted), and then in each element of
// path_list (":"-separated, empty elements skipped, nullptr for none). The walk stops at the
// first candidate that exists but cannot be run (a directory, a file without execute
// permission, a failing stat other than "not found"). Returns 1 with the candidate's path in
// *found, or 0 when nothing runnable was found.
int lookup_program(const char* word, const char* path_list, std::string* found);
