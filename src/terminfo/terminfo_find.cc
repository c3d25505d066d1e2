// The search for a terminal's entry: an entry held in TERMINFO itself, then the directories in
// the library's order, each in its first-letter and its hexadecimal layout.
#include "terminfo/terminfo_find.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/trusted_dir.h"

namespace {

// Resolves a terminal name to a parsed entry. terminfo_load first tries the bytes encoded in
// TERMINFO, then walks the list search_dirs builds, trying two subdirectories in each directory
// and returning at the first file that reads. The environment comes in as a terminfo_env, so a
// caller can supply its own. The list also records which directories need a trust check before
// their files are read.
constexpr char hex_prefix[] = "hex:";
constexpr char base64_prefix[] = "b64:";

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool holds_entry(const char* terminfo) {
  return starts_with(terminfo, hex_prefix) || starts_with(terminfo, base64_prefix);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each pair of digits makes one byte: "7f" gives 7 << 4 | 15, which is 127. A bad digit stops it
// with the earlier bytes already in out, so out is meaningful only on true.
bool decode_hex(std::string_view text, std::vector<unsigned char>* out) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = hex_digit(text[i]), low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return true;
}

// Both alphabets: "+/" and the file-name-safe "-_" that the compiler writes.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Whole groups of four, the last padded with '=' as needed.
bool decode_base64(std::string_view text, std::vector<unsigned char>* out) {
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group; an '=' elsewhere reaches base64_digit and
    // fails. "TQ==" has pad 2: T is 19 and Q is 16, and the loop below writes the single byte 77.
    int pad = last && text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
    uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      int d = k < 4 - pad ? base64_digit(text[i + k]) : 0;
      if (d < 0) return false;
      group = group << 6 | static_cast<uint32_t>(d);
    }
    for (int k = 0; k < 3 - pad; ++k)
      out->push_back(static_cast<unsigned char>(group >> (16 - 8 * k)));
  }
  return true;
}

// One of the entry's names, its description included, is name.
bool names_match(const terminfo_entry& e, const char* name) {
  std::string_view names = terminfo_names(e);
  for (size_t start = 0;;) {
    size_t bar = names.find('|', start);
    // With no bar left, the count is still larger than the rest and substr clamps it, so the last
    // name is compared before the search gives up.
    if (names.substr(start, bar - start) == name) return true;
    if (bar == std::string_view::npos) return false;
    start = bar + 1;
  }
}

// The entry TERMINFO holds, if it has that name.
bool load_inline(terminfo_entry* e, const char* terminfo, const char* name) {
  std::vector<unsigned char> bytes;
  // Both prefixes are four characters long, so this length strips "b64:" too. The caller has
  // checked holds_entry; any text without "hex:" is decoded as base64.
  std::string_view text = terminfo + std::strlen(hex_prefix);
  bool decoded =
      starts_with(terminfo, hex_prefix) ? decode_hex(text, &bytes) : decode_base64(text, &bytes);
  return decoded && terminfo_parse(e, bytes.data(), bytes.size()) == terminfo_ok &&
         names_match(*e, name);
}

// A name is a file name in a directory of the tree, never a path out of it.
bool valid_name(const char* name) {
  return name != nullptr && *name != '\0' && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0 && std::strpbrk(name, "/:") == nullptr;
}

// dirs and judged run in parallel: index i in both describes one directory, so they must grow
// together.
struct dir_list {
  std::vector<std::string> dirs;
  std::vector<bool> judged;  // nobody named it: its files are read only where trusted
  std::vector<std::pair<dev_t, ino_t>> seen;
};

// The first addition of a directory wins, its judged flag included: when TERMINFO names
// $HOME/.terminfo, the later addition for HOME is dropped. Device and inode identify it, and stat
// follows links, so another spelling is recognised.
void add_dir(dir_list* list, const std::string& dir, bool judged = false) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  for (const auto& id : list->seen) {
    if (id.first == st.st_dev && id.second == st.st_ino) return;
  }
  list->seen.emplace_back(st.st_dev, st.st_ino);
  list->dirs.push_back(dir);
  list->judged.push_back(judged);
}

dir_list search_dirs(const terminfo_env& env) {
  dir_list list;
  if (env.terminfo != nullptr && *env.terminfo != '\0' && !holds_entry(env.terminfo))
    add_dir(&list, env.terminfo);
  if (env.home != nullptr) add_dir(&list, std::string(env.home) + "/.terminfo", true);
  if (env.terminfo_dirs != nullptr && *env.terminfo_dirs != '\0') {
    std::string_view dirs = env.terminfo_dirs;
    for (size_t start = 0;;) {
      size_t colon = dirs.find(':', start);
      std::string dir(dirs.substr(start, colon - start));
      // "/a::/b" gives /a, the first system directory, then /b; a trailing colon also leaves an
      // empty element.
      add_dir(&list, dir.empty() ? terminfo_system_dirs[0] : dir);
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
  }
  for (const char* dir : terminfo_system_dirs) add_dir(&list, dir);
  return list;
}

}  // namespace

terminfo_env terminfo_env_now() {
  if (getuid() != geteuid() || getgid() != getegid()) return {};
  // These pointers are getenv's own, so a later setenv can invalidate them.
  return {std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")};
}

std::vector<std::string> terminfo_dirs(const terminfo_env& env) {
  return search_dirs(env).dirs;
}

int terminfo_load(terminfo_entry* e, const char* name, const terminfo_env& env) {
  *e = terminfo_entry{};
  if (!valid_name(name)) return terminfo_missing;
  if (env.terminfo != nullptr && holds_entry(env.terminfo) && load_inline(e, env.terminfo, name))
    return terminfo_ok;
  char hex[3];
  // Without the cast, a signed char of 0xe9 would print as ffffffe9 and be cut to "ff".
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  const std::string layouts[] = {std::string(1, name[0]), hex};
  int rc = terminfo_missing;
  dir_list list = search_dirs(env);
  for (size_t i = 0; i < list.dirs.size(); ++i) {
    const std::string& dir = list.dirs[i];
    bool dir_trusted = !list.judged[i] || directory_is_trusted(dir.c_str());
    for (const std::string& sub : layouts) {
      std::string in = dir + "/" + sub;
      bool own_only = list.judged[i] && !(dir_trusted && directory_is_trusted(in.c_str()));
      int r = terminfo_read(e, (in + "/" + name).c_str(), own_only);
      if (r == terminfo_ok) return r;
      // Damage is remembered while the search goes on: a later good file still wins, but a later
      // missing one does not hide it.
      if (r == terminfo_damaged) rc = r;
    }
  }
  *e = terminfo_entry{};  // not the entry TERMINFO held under other names
  return rc;
}
