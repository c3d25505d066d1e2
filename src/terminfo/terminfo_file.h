// Reads a compiled terminfo entry: its standard capabilities, with 16-bit or 32-bit numbers,
// and the extended ones that follow them with their names; looks capabilities up by name.
#pragma once
#include <cstddef>
#include <vector>

// The layout of a compiled entry, all integers little-endian, sizes and counts signed 16-bit:
//
//   header    magic, then the size of the names, the counts of flags, numbers and strings,
//             and the size of the string table: six 16-bit values
//   names     "name|alias|...|description" and a NUL
//   flags     a byte each; then a pad byte where needed, so the numbers start at an even offset
//   numbers   16-bit each (magic 0432) or 32-bit (magic 01036)
//   strings   a 16-bit offset into the string table each
//   table     the NUL-terminated strings
//   extended  (optional, from the next even offset) a header of five 16-bit values: the counts
//             of flags, numbers and strings, the number of strings in its table and the table's
//             size; then flags, pad, numbers and string offsets as above, the offsets of the
//             names (the flags', then the numbers', then the strings'), and the table: the
//             string values, then the names, whose offsets count from the end of the values
//
// A negative number or string offset is a capability the entry lacks (-1) or cancels (-2).
// The 16-bit fields of the header, in order: the field's offset is twice its number.
enum terminfo_header_field {
  header_magic,
  header_names_size,
  header_flag_count,
  header_number_count,
  header_string_count,
  header_table_size,
  header_fields
};
// Those of the extended part's header.
enum terminfo_extended_field {
  extended_flag_count,
  extended_number_count,
  extended_string_count,
  extended_table_strings,  // strings in its table: the values, then the names
  extended_table_size,
  extended_fields
};
constexpr int terminfo_magic_legacy = 0432;
constexpr int terminfo_magic_wide = 01036;
constexpr int terminfo_header_size = 2 * header_fields;             // 12
constexpr int terminfo_extended_header_size = 2 * extended_fields;  // 10
constexpr int terminfo_max_size = 32768;  // the offsets are 16-bit: no entry is longer

// Where one part's capabilities lie in the entry, as offsets from its start.
struct terminfo_part {
  int flags = 0, flag_count = 0;
  int numbers = 0, number_count = 0;
  int strings = 0, string_count = 0;
  int table = 0, table_size = 0;
};

// An entry as read: its bytes and where things are in them. Copyable; the lookups below return
// pointers into bytes, valid while the entry lives and is not read into again.
struct terminfo_entry {
  std::vector<unsigned char> bytes;
  int number_size = 2;        // 2 (legacy) or 4 (extended number format)
  int names = 0;              // offset of the NUL-terminated names
  terminfo_part standard;     // the capabilities of terminfo_names.h, in that order
  terminfo_part extended;     // all zeros when the entry has none
  int extended_names = 0;     // offset of the 16-bit offsets of the extended names
  int extended_names_at = 0;  // where in the extended table the names begin
  int damage = 0;             // why a refused entry was refused: a terminfo_damage
};

// What reading an entry gives.
constexpr int terminfo_ok = 0;
constexpr int terminfo_missing = -1;  // no such file, or it cannot be opened or read
constexpr int terminfo_damaged = -2;  // not a plain file, or not a whole compiled entry
const char* terminfo_strerror(int rc);

// Which check a damaged entry failed, in terminfo_entry::damage.
enum terminfo_damage {
  damage_none,
  damage_not_a_file,      // not a plain file
  damage_too_long,        // more than terminfo_max_size bytes
  damage_header_cut,      // shorter than the header
  damage_negative_size,   // a size or count in the header is negative
  damage_bad_magic,       // neither of the two magic numbers
  damage_names_cut,       // the names run past the end, or lack their NUL
  damage_standard_cut,    // the flags, numbers, string offsets or table run past the end
  damage_extended_cut,    // the extended part's header or sections run past the end
  damage_extended_names,  // an extended name's offset is negative or outside the table
};
// One line for a terminfo_damage, for a checker or a user.
const char* terminfo_damage_text(int damage);

// Reads the compiled entry in bytes[0..n), copying them into e. A truncated or damaged entry
// (a bad magic, a size that runs past the end, names without their NUL, more than
// terminfo_max_size bytes) gives terminfo_damaged and leaves e empty but for e->damage. A string
// offset outside the table, or a string without its NUL, is a string the entry lacks, as the
// library reads it.
int terminfo_parse(terminfo_entry* e, const void* bytes, size_t n);
// Reads the entry in the file at path: terminfo_ok, terminfo_missing (errno says why) or
// terminfo_damaged. Never blocks on a FIFO or reads a device: only a plain file is read. With
// own_only, a link, or a file that is not the user's (the effective uid), is terminfo_missing
// (errno EPERM), as if it were not there: judged on what was opened.
int terminfo_read(terminfo_entry* e, const char* path, bool own_only = false);

// The three kinds of capability.
enum terminfo_kind { terminfo_flag_kind, terminfo_number_kind, terminfo_string_kind };

// Capabilities by short name ("am", "colors", "cup", or an extended one like "XM"), with the
// results of tigetflag, tigetnum and tigetstr:
//   flag: 1 or 0 (absent or cancelled); -1 when the name is no flag, standard or the entry's
int terminfo_flag(const terminfo_entry& e, const char* name);
//   number: the value, or -1 (absent or cancelled); -2 when the name is no number
int terminfo_number(const terminfo_entry& e, const char* name);
//   string: the NUL-terminated value, or nullptr (absent, cancelled, or no string by that name)
const char* terminfo_string(const terminfo_entry& e, const char* name);

// The entry's names, "name|alias|...|description".
const char* terminfo_names(const terminfo_entry& e);
// The extended capabilities of one kind, in the entry's order: how many, and the name of the
// i-th (nullptr when i is out of range).
int terminfo_extended_count(const terminfo_entry& e, terminfo_kind kind);
const char* terminfo_extended_name(const terminfo_entry& e, terminfo_kind kind, int i);
