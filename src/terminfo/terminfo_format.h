// Formats a parameterised terminfo string (cup, setaf, cuf...) into the bytes to send, as the
// terminfo library's tiparm does, byte for byte.
#pragma once
#include <initializer_list>
#include <string>

// %p1 to %p9.
constexpr int terminfo_param_count = 9;

// One parameter. Where the string takes it as text (%p1%s, %p1%l) text is used, nullptr
// counting as ""; everywhere else number is.
struct terminfo_param {
  int number = 0;
  const char* text = nullptr;
};

// The static variables %PA..%PZ set and %gA..%gZ read. They keep their values from one call to
// the next, as a loaded terminal's own do; a new terminal starts from {}.
struct terminfo_statics {
  int value[26] = {};
};

// Appends cap formatted with params[0..count) to out; parameters past count are 0. Padding
// ("$<5>") is left in place. Odd strings (a pop from an empty stack, a division by zero, an
// unclosed %?) give what tiparm gives, and like tiparm the result ends at its first NUL byte.
// Only where tiparm traps or writes outside its stack is the result a plain one instead:
// INT_MIN / -1 is INT_MIN (and %m gives 0), and %s from an empty stack prints "".
// statics may be nullptr: the static variables then start at 0 and are dropped after the call.
// Returns 0, or -1 with out untouched when cap is nullptr.
int terminfo_format(std::string* out, const char* cap, const terminfo_param* params, int count,
                    terminfo_statics* statics);
// The same with numbers only, the usual case: terminfo_format(&out, cup, {row, col}, &statics).
// Numbers past the ninth are ignored.
int terminfo_format(std::string* out, const char* cap, std::initializer_list<int> numbers,
                    terminfo_statics* statics);
