// The search for a program word's file, in the DOS order over POSIX paths.
#include "platform/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/path_walk.h"
#include "platform/trusted_dir.h"

namespace {

enum probe_result { probe_found, probe_missing, probe_stop };

probe_result probe(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // A name too long for the system cannot exist, so it counts as missing like DOS's.
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return probe_missing;
    return probe_stop;
  }
  if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return probe_stop;
  return probe_found;
}

bool has_extension(const char* word) {
  const char* slash = std::strrchr(word, '/');
  return std::strchr(slash ? slash + 1 : word, '.') != nullptr;
}

// Tries the word's candidates under one directory prefix ("" or ending in "/").
probe_result try_in(const std::string& prefix, const char* word, std::string* found) {
  static const char* const suffixes[] = {"", ".com", ".exe"};
  int tries = has_extension(word) ? 1 : 3;
  for (int i = 0; i < tries; ++i) {
    std::string candidate = prefix + word + suffixes[i];
    probe_result r = probe(candidate);
    if (r == probe_found) *found = candidate;
    if (r != probe_missing) return r;
  }
  return probe_missing;
}

// One lookup along PATH: the word, and what the last directory tried gave.
struct path_lookup {
  const char* word = nullptr;
  std::string* found = nullptr;
  probe_result result = probe_missing;
};

int try_path_directory(const std::string& prefix, void* context) {
  auto* lookup = static_cast<path_lookup*>(context);
  lookup->result = try_in(prefix, lookup->word, lookup->found);
  return lookup->result != probe_missing;
}

// The kept file, looked up by its own absolute name: found only when it is still that file.
bool still_there(const std::string& path) {
  std::string again;
  return lookup_program(path.c_str(), nullptr, &again) && again == path;
}

// The walk itself, without memory.
int lookup_afresh(const char* word, const char* path_list, std::string* found, int here_trusted) {
  // A word from the root names its place; any other word is tried in the current directory
  // only when nobody but the user (or root) can have put a program there.
  if (word[0] != '/' && here_trusted == lookup_judge_here) here_trusted = directory_is_trusted(".");
  if (word[0] == '/' || here_trusted == 1) {
    probe_result r = try_in("", word, found);
    if (r != probe_missing) return r == probe_found;
  }
  if (word[0] == '/') return 0;
  path_lookup lookup{word, found};
  path_walk(path_list, try_path_directory, &lookup);
  return lookup.result == probe_found;
}

// No PATH is kept as an empty one.
const char* list_of(const char* path_list) {
  return path_list ? path_list : "";
}

// The entry kept for word and path_list: its place in memory, or memory.entries.size().
size_t kept_at(const lookup_memory& memory, const char* word, const char* path_list) {
  const char* list = list_of(path_list);
  size_t i = 0;
  while (i < memory.entries.size() &&
         (memory.entries[i].word != word || memory.entries[i].path_list != list))
    ++i;
  return i;
}

void forget_at(lookup_memory* memory, size_t i) {
  if (i < memory->entries.size())
    memory->entries.erase(memory->entries.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

const std::string* lookup_kept(const lookup_memory& memory, const char* word,
                               const char* path_list) {
  size_t i = kept_at(memory, word, path_list);
  return i < memory.entries.size() ? &memory.entries[i].found : nullptr;
}

void lookup_forget(lookup_memory* memory, const char* word, const char* path_list) {
  forget_at(memory, kept_at(*memory, word, path_list));
}

int lookup_program(const char* word, const char* path_list, std::string* found,
                   lookup_memory* memory, int here_trusted) {
  if (!word[0]) return 0;
  if (!memory) return lookup_afresh(word, path_list, found, here_trusted);
  auto& kept = memory->entries;
  size_t i = kept_at(*memory, word, path_list);
  if (i < kept.size() && still_there(kept[i].found)) {
    *found = kept[i].found;
    return 1;
  }
  forget_at(memory, i);
  if (!lookup_afresh(word, path_list, found, here_trusted)) return 0;
  const char* list = list_of(path_list);
  if ((*found)[0] == '/' && kept.size() < lookup_memory_max) kept.push_back({word, list, *found});
  return 1;
}
