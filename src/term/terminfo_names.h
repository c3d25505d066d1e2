// The standard terminfo capability names, in the order a compiled entry stores their values.
#pragma once

// How many of each kind the standard part of an entry can hold.
constexpr int terminfo_flag_count = 44;
constexpr int terminfo_number_count = 39;
constexpr int terminfo_string_count = 414;

// The short names ("am", "cols", "cup"), each kind in its own order; the obsolete termcap
// capabilities ("OTbs") close each list, as they do in the library's tables.
extern const char* const terminfo_flag_names[terminfo_flag_count];
extern const char* const terminfo_number_names[terminfo_number_count];
extern const char* const terminfo_string_names[terminfo_string_count];

// The position of a standard name in its kind's list; -1 when no capability of that kind has
// that name.
int terminfo_flag_index(const char* name);
int terminfo_number_index(const char* name);
int terminfo_string_index(const char* name);
