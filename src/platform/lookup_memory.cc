// Where a chain's programs were found, kept until the next choice.
#include "platform/lookup_memory.h"

#include <cstddef>
#include <vector>

#include "platform/program_lookup.h"

namespace {

struct kept_lookup {
  std::string word, path_list, found;
};

// A chain goes back and forth between a few programs; more than this are looked up as usual.
constexpr size_t kept_max = 8;
std::vector<kept_lookup> kept;

// The kept file, looked up by its own absolute name: found only when it is still that file.
bool still_there(const std::string& path) {
  std::string again;
  return lookup_program(path.c_str(), nullptr, &again) && again == path;
}

}  // namespace

int lookup_program_again(const char* word, const char* path_list, std::string* found) {
  const char* list = path_list ? path_list : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].word != word || kept[i].path_list != list) continue;
    if (still_there(kept[i].found)) {
      *found = kept[i].found;
      return 1;
    }
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (!lookup_program(word, path_list, found)) return 0;
  if ((*found)[0] == '/' && kept.size() < kept_max) kept.push_back({word, list, *found});
  return 1;
}

void lookup_forget() {
  kept.clear();
}
