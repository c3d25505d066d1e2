// Fuzz target: the UTF-8 label conversion never grows a label, and one it leaves at its length is
// left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "menu/label_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> label(data, data + size);
  label.push_back(0);
  size_t before = std::strlen(label.data());
  std::vector<char> original(label.begin(), label.begin() + static_cast<long>(before) + 1);
  int after = convert_label_utf8(label.data());
  if (after < 0 || static_cast<size_t>(after) > before) std::abort();
  if (static_cast<size_t>(after) != std::strlen(label.data())) std::abort();
  // Unchanged length means nothing was converted: the bytes must be as they were.
  if (static_cast<size_t>(after) == before && std::memcmp(label.data(), original.data(), before))
    std::abort();
  return 0;
}
