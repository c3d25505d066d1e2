// Finds a terminal's compiled terminfo entry where the terminfo library looks for it, in the
// same order.
#pragma once
#include <string>
#include <vector>

#include "terminfo/terminfo_file.h"

// The environment the search follows; nullptr for a variable that is not set.
struct terminfo_env {
  const char* terminfo = nullptr;       // TERMINFO: a directory, or "hex:" or "b64:" and an entry
  const char* home = nullptr;           // HOME, for $HOME/.terminfo
  const char* terminfo_dirs = nullptr;  // TERMINFO_DIRS: directories parted by ':'
};

// This process's environment. A set-user-ID or set-group-ID program gets none of it, so that
// whoever starts it cannot have it read an entry of their own making.
terminfo_env terminfo_env_now();

// The library's compiled-in list, searched after every place the environment names. An empty
// element of TERMINFO_DIRS stands for the first of them.
constexpr const char* terminfo_system_dirs[] = {"/etc/terminfo", "/lib/terminfo",
                                                "/usr/share/terminfo"};

// The directories searched, in order: TERMINFO, $HOME/.terminfo, each of TERMINFO_DIRS, then
// the system ones; only those that exist, and each directory once however it is spelt.
std::vector<std::string> terminfo_dirs(const terminfo_env& env);

// Finds and reads the entry for terminal name. TERMINFO holding an entry ("hex:" or "b64:"
// and its bytes) is used when one of its names is name; otherwise the first directory with a
// file for name, as "x/xterm" or else "78/xterm", that reads as an entry. In $HOME/.terminfo,
// which nobody named, a file is read only where nobody else could have put it: both directories
// it lies in are trusted (directory_is_trusted), or it is the user's own plain file, not a link;
// any other is passed over as if it were not there. The directories TERMINFO and TERMINFO_DIRS
// name, and the system's, are read as they are. Returns terminfo_ok;
// terminfo_missing when there is none, or name cannot be one (nullptr, empty, "." or "..", or
// holding a '/' or ':'); terminfo_damaged when files were found but none read. On failure e is
// empty.
int terminfo_load(terminfo_entry* e, const char* name, const terminfo_env& env);
