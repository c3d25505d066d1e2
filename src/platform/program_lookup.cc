// The search for a program word's file, in the DOS order over POSIX paths.
#include "platform/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

int lookup_program(const char* word, const char* path_list, std::string* found) {
  if (!word[0]) return 0;
  probe_result r = try_in("", word, found);
  if (r != probe_missing) return r == probe_found;
  if (word[0] == '/' || !path_list) return 0;
  // The whole PATH, however long; each element is its own string, so nothing is cut.
  for (const char* p = path_list; *p;) {
    const char* end = std::strchr(p, ':');
    if (!end) end = p + std::strlen(p);
    std::string dir(p, end);
    p = *end ? end + 1 : end;
    if (dir.empty()) continue;
    if (dir.back() != '/') dir += '/';
    r = try_in(dir, word, found);
    if (r != probe_missing) return r == probe_found;
  }
  return 0;
}
