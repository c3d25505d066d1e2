// What a terminfo entry lets a program send, and the first sequence of an output that it does
// not list: the check that the shell speaks each terminal's own dialect.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

// The strings a menu shell may send to one terminal, read from its entry on its own (not
// through the shell's code): cursor address, moves, erases, colours and attributes, the
// line-drawing set, the bell; and the xterm mouse modes where the entry lists a mouse.
struct listed_strings {
  std::string term;                  // the entry's name
  std::set<std::string> literals;    // strings other than SGR, padding dropped
  std::set<std::string> sgr_params;  // parameter lists of the entry's SGR sequences ("CSI p m")
};

// Reads the entry of term: 1 when it was loaded; 0 when terminfo cannot set it up (unknown, a
// generic type or a printing terminal), *out then listing nothing. rows and cols bound the
// cursor addresses listed.
int listed_strings_load(const char* term, int rows, int cols, listed_strings* out);

// "" when every control byte of out belongs to a string of l (SGR sequences may be joined
// into one, as "CSI m" and "CSI 31m" into "CSI 0;31m"), text being printable ASCII, bytes of
// 0x80 and above, carriage return and line feed. Otherwise the first byte offset that does
// not, with the bytes from there, escaped.
std::string unlisted_bytes(const listed_strings& l, const std::string& out);

// Sets terminfo up for term and calls read, within which listed_string and terminfo's own
// tigetnum and tigetflag read that entry; then puts back what was set up before. Returns 1
// when the entry was loaded, 0 (read not called) when terminfo cannot set it up.
int with_entry(const char* term, const std::function<void()>& read);
// A string of the entry set up, its parameters filled in and its padding dropped; "" where the
// entry lacks it or its bytes depend on what was sent before (%gA to %gZ).
std::string listed_string(const char* name, int p1 = 0, int p2 = 0);

// Compiles the terminfo source (extended capabilities kept) into the tree at dir, as a TERMINFO
// for a hand-made entry: true when tic took it.
bool compile_entries(const std::string& dir, const std::string& source);

// Bytes escaped for a message: \e for Escape, \xNN for other control bytes.
std::string escaped_bytes(const std::string& bytes);
