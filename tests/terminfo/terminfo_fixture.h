// Builds compiled terminfo entries byte by byte for the reader's tests, odd values included,
// and puts them in a directory tree as the library lays it out.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "process_run.h"
#include "terminfo/terminfo_file.h"

// A string capability as written: its text, or the absent (-1) or cancelled (-2) marker, or
// an offset of its own (to point outside the table), or the offset of the table's tail.
constexpr int at_tail = 0x10000;
struct built_string {
  int offset = 0;  // 0: the builder places text; at_tail: the tail; otherwise written as is
  std::string text;
};
inline built_string text_of(const std::string& s) {
  return {0, s};
}
inline built_string marker(int offset) {
  return {offset, ""};
}

struct built_entry {
  std::string names = "vztest|vurudoza test terminal";
  bool wide = false;  // 32-bit numbers
  std::vector<int> flags;
  std::vector<int> numbers;
  std::vector<built_string> strings;
  std::string table_tail;  // bytes after the placed strings (a string without its NUL)
  bool extended = false;
  std::vector<std::pair<std::string, int>> ext_flags;
  std::vector<std::pair<std::string, int>> ext_numbers;
  std::vector<std::pair<std::string, built_string>> ext_strings;
};

inline void put_le(std::string* out, int64_t value, int size) {
  for (int i = 0; i < size; ++i) out->push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

inline void put_even(std::string* out) {
  if (out->size() % 2 != 0) out->push_back('\0');
}

// Writes the string offsets of values into offsets and their texts into table.
inline int place_strings(const std::vector<built_string>& values, std::string* offsets,
                         std::string* table, size_t tail_at = 0) {
  int placed = 0;
  for (const built_string& s : values) {
    if (s.offset != 0) {
      put_le(offsets, s.offset == at_tail ? static_cast<int64_t>(tail_at) : s.offset, 2);
      continue;
    }
    put_le(offsets, static_cast<int64_t>(table->size()), 2);
    *table += s.text;
    table->push_back('\0');
    ++placed;
  }
  return placed;
}

inline std::string build(const built_entry& b) {
  int number_size = b.wide ? 4 : 2;
  size_t tail_at = 0;
  for (const built_string& s : b.strings) tail_at += s.offset == 0 ? s.text.size() + 1 : 0;
  std::string offsets, table;
  place_strings(b.strings, &offsets, &table, tail_at);
  table += b.table_tail;
  std::string out;
  put_le(&out, b.wide ? terminfo_magic_wide : terminfo_magic_legacy, 2);
  for (size_t n :
       {b.names.size() + 1, b.flags.size(), b.numbers.size(), b.strings.size(), table.size()})
    put_le(&out, static_cast<int64_t>(n), 2);
  out += b.names;
  out.push_back('\0');
  for (int f : b.flags) out.push_back(static_cast<char>(f));
  put_even(&out);
  for (int n : b.numbers) put_le(&out, n, number_size);
  out += offsets + table;
  if (!b.extended) return out;
  std::vector<built_string> values;
  for (const auto& s : b.ext_strings) values.push_back(s.second);
  std::string ext_offsets, ext_table, name_offsets, name_table;
  int placed = place_strings(values, &ext_offsets, &ext_table);
  auto add_name = [&](const std::string& name) {
    put_le(&name_offsets, static_cast<int64_t>(name_table.size()), 2);
    name_table += name + '\0';
  };
  for (const auto& f : b.ext_flags) add_name(f.first);
  for (const auto& n : b.ext_numbers) add_name(n.first);
  for (const auto& s : b.ext_strings) add_name(s.first);
  size_t name_count = b.ext_flags.size() + b.ext_numbers.size() + b.ext_strings.size();
  put_even(&out);
  for (size_t n : {b.ext_flags.size(), b.ext_numbers.size(), b.ext_strings.size(),
                   static_cast<size_t>(placed) + name_count, ext_table.size() + name_table.size()})
    put_le(&out, static_cast<int64_t>(n), 2);
  for (const auto& f : b.ext_flags) out.push_back(static_cast<char>(f.second));
  put_even(&out);
  for (const auto& n : b.ext_numbers) put_le(&out, n.second, number_size);
  return out + ext_offsets + name_offsets + ext_table + name_table;
}

// Puts bytes where the library finds terminal name in the tree at dir: "v/name", or the
// hexadecimal layout "76/name".
inline std::string put_entry(const std::string& dir, const std::string& name,
                             const std::string& bytes, bool hex_layout = false) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  std::string sub = dir + "/" + (hex_layout ? std::string(hex) : name.substr(0, 1));
  mkdir(dir.c_str(), 0700);
  mkdir(sub.c_str(), 0700);
  write_file(sub + "/" + name, bytes);
  return sub + "/" + name;
}

// Sets (or, given nullptr, unsets) an environment variable for one scope.
struct scoped_env {
  std::string name, saved;
  bool was_set = false;
  scoped_env(const char* var, const char* value) : name(var) {
    if (const char* old = std::getenv(var)) {
      saved = old;
      was_set = true;
    }
    if (value != nullptr) {
      setenv(var, value, 1);
    } else {
      unsetenv(var);
    }
  }
  ~scoped_env() {
    if (was_set) {
      setenv(name.c_str(), saved.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;
};
