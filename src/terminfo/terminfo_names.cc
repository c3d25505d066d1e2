// The standard capability names, and a search over each list sorted once at compile time.
#include "terminfo/terminfo_names.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// A list's names back to back, each ended by a NUL, where each begins, and their positions in
// the names' byte order for a binary search: built by the compiler, with no pointer in it.
template <size_t n, size_t bytes>
struct packed_names {
  std::array<char, bytes> text{};
  std::array<uint16_t, n> at{};
  std::array<uint16_t, n> order{};
};

template <size_t n>
constexpr size_t text_size(const char* const (&names)[n]) {
  size_t size = 0;
  for (const char* name : names) size += std::string_view(name).size() + 1;
  return size;
}

template <size_t bytes, size_t n>
constexpr packed_names<n, bytes> pack(const char* const (&names)[n]) {
  packed_names<n, bytes> p;
  size_t end = 0;
  for (size_t i = 0; i < n; ++i) {
    p.at[i] = static_cast<uint16_t>(end);
    for (char c : std::string_view(names[i])) p.text[end++] = c;
    p.text[end++] = 0;
    p.order[i] = static_cast<uint16_t>(i);
  }
  std::sort(p.order.begin(), p.order.end(), [&](uint16_t a, uint16_t b) {
    return std::string_view(names[a]) < std::string_view(names[b]);
  });
  return p;
}

constexpr auto flags = pack<text_size(terminfo_flag_names)>(terminfo_flag_names);
constexpr auto numbers = pack<text_size(terminfo_number_names)>(terminfo_number_names);
constexpr auto strings = pack<text_size(terminfo_string_names)>(terminfo_string_names);

template <size_t n, size_t bytes>
int position(const packed_names<n, bytes>& names, const char* name) {
  auto at = std::lower_bound(
      names.order.begin(), names.order.end(), name,
      [&](uint16_t i, const char* key) { return std::strcmp(&names.text[names.at[i]], key) < 0; });
  if (at == names.order.end() || std::strcmp(&names.text[names.at[*at]], name) != 0) return -1;
  return *at;
}

}  // namespace

int terminfo_flag_index(const char* name) {
  return position(flags, name);
}

int terminfo_number_index(const char* name) {
  return position(numbers, name);
}

int terminfo_string_index(const char* name) {
  return position(strings, name);
}
