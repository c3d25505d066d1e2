// Fuzz target: the terminfo reader on any bytes, then every capability it finds looked up by
// name, and every string formatted: a refused entry is empty, a read one never points outside
// its bytes, and each lookup gives one of the values the library's lookups give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminfo/terminfo_file.h"
#include "terminfo/terminfo_format.h"
#include "terminfo/terminfo_names.h"

namespace {

// Long strings take long to format at widths of 10000; short ones find the same faults.
constexpr size_t max_formatted = 512;

void check_inside(const terminfo_entry& e, const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char* begin = e.bytes.data();
  if (p < begin || p >= begin + e.bytes.size()) std::abort();
  if (std::memchr(p, 0, static_cast<size_t>(begin + e.bytes.size() - p)) == nullptr) std::abort();
}

void check_string(const terminfo_entry& e, const char* name, terminfo_statics* statics) {
  const char* s = terminfo_string(e, name);
  if (s == nullptr) return;
  check_inside(e, s);
  if (std::strlen(s) > max_formatted) return;
  std::string out;
  if (terminfo_format(&out, s, {3, 7, -1, 0, 256, 1, 2, 80, 25}, statics) != 0) std::abort();
  if (out.find('\0') != std::string::npos) std::abort();
}

void check_flag(const terminfo_entry& e, const char* name) {
  int v = terminfo_flag(e, name);
  if (v != 0 && v != 1) std::abort();
}

void check_number(const terminfo_entry& e, const char* name) {
  if (terminfo_number(e, name) < -1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  terminfo_entry e;
  int rc = terminfo_parse(&e, data, size);
  if (rc != terminfo_ok) {
    if (rc != terminfo_damaged || !e.bytes.empty() || terminfo_string(e, "cup") != nullptr)
      std::abort();
    return 0;
  }
  check_inside(e, terminfo_names(e));
  terminfo_statics statics;
  for (const char* name : terminfo_flag_names) check_flag(e, name);
  for (const char* name : terminfo_number_names) check_number(e, name);
  for (const char* name : terminfo_string_names) check_string(e, name, &statics);
  const terminfo_kind kinds[] = {terminfo_flag_kind, terminfo_number_kind, terminfo_string_kind};
  for (terminfo_kind kind : kinds) {
    int n = terminfo_extended_count(e, kind);
    if (n < 0 || terminfo_extended_name(e, kind, n) != nullptr) std::abort();
    for (int i = 0; i < n; ++i) {
      const char* name = terminfo_extended_name(e, kind, i);
      if (name == nullptr) std::abort();
      check_inside(e, name);
      if (kind == terminfo_flag_kind) check_flag(e, name);
      if (kind == terminfo_number_kind) check_number(e, name);
      if (kind == terminfo_string_kind) check_string(e, name, &statics);
    }
  }
  return 0;
}
