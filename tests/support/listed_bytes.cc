// The strings a terminfo entry lists, read with terminfo itself, and the check of an output
// against them.
#include "listed_bytes.h"

#include <curses.h>
#include <term.h>

#include <cstdio>
#include <cstring>

#include "process_run.h"

namespace {

std::string without_padding(const char* s) {
  std::string out;
  for (size_t i = 0; s[i]; ++i) {
    if (s[i] == '$' && s[i + 1] == '<') {
      size_t end = i;
      while (s[end] && s[end] != '>') ++end;
      if (s[end]) {
        i = end;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// A string of the entry; nullptr where it has none, or where its bytes depend on what was sent
// before (it reads a static variable, %gA to %gZ), which no list of bytes can say.
const char* string_of(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
  for (const char* p = s; (p = std::strstr(p, "%g")) != nullptr; p += 2)
    if (p[2] >= 'A' && p[2] <= 'Z') return nullptr;
  return s;
}

// An SGR sequence at s[at] ("CSI", digits and semicolons, "m"): its length, or 0.
size_t sgr_at(const std::string& s, size_t at) {
  if (s.compare(at, 2, "\x1b[") != 0) return 0;
  for (size_t i = at + 2; i < s.size(); ++i) {
    if (s[i] == 'm') return i + 1 - at;
    if (!(s[i] >= '0' && s[i] <= '9') && s[i] != ';') return 0;
  }
  return 0;
}

// Files a listed string: its SGR sequences by their parameters, the rest as literals.
void add_listed(listed_strings* l, const std::string& s) {
  std::string run;
  for (size_t i = 0; i < s.size();) {
    if (size_t n = sgr_at(s, i)) {
      if (!run.empty()) l->literals.insert(run);
      run.clear();
      l->sgr_params.insert(s.substr(i + 2, n - 3));
      i += n;
      continue;
    }
    run.push_back(s[i++]);
  }
  if (!run.empty()) l->literals.insert(run);
}

void add_formatted(listed_strings* l, const char* name, int p1, int p2 = 0) {
  std::string s = listed_string(name, p1, p2);
  if (!s.empty()) add_listed(l, s);
}

std::vector<std::string> split_params(const std::string& p) {
  std::vector<std::string> parts(1);
  for (char c : p) {
    if (c == ';')
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

// True when the parameters of one SGR sequence are listed lists one after another.
bool sgr_listed(const listed_strings& l, const std::string& params) {
  if (l.sgr_params.count(params)) return true;
  std::vector<std::string> parts = split_params(params);
  std::vector<bool> reach(parts.size() + 1, false);
  reach[0] = true;
  for (size_t from = 0; from < parts.size(); ++from) {
    if (!reach[from]) continue;
    for (const std::string& listed : l.sgr_params) {
      // An empty list means 0, which is what it becomes inside a longer one.
      std::vector<std::string> want = split_params(listed.empty() ? "0" : listed);
      if (from + want.size() > parts.size()) continue;
      bool same = true;
      for (size_t k = 0; k < want.size() && same; ++k) same = parts[from + k] == want[k];
      if (same) reach[from + want.size()] = true;
    }
  }
  return reach[parts.size()];
}

bool plain_byte(unsigned char c) {
  return (c >= 0x20 && c < 0x7f) || c >= 0x80 || c == '\r' || c == '\n';
}

}  // namespace

int with_entry(const char* term, const std::function<void()>& read) {
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(term, -1, &err) != OK) {
    // A printing terminal's entry is loaded all the same.
    if (cur_term != before) del_curterm(set_curterm(before));
    return 0;
  }
  read();
  TERMINAL* mine = set_curterm(before);
  del_curterm(mine);
  return 1;
}

std::string listed_string(const char* name, int p1, int p2) {
  const char* s = string_of(name);
  if (!s) return "";
  const char* out = tiparm(s, p1, p2);
  return out ? without_padding(out) : "";
}

namespace {

// Everything listed_strings_load lists, from the entry set up.
void list_entry(listed_strings* out, int rows, int cols) {
  for (const char* name :
       {"sgr0", "op", "bold", "rev", "smso", "rmso", "cnorm", "clear", "el", "ed", "cuf1", "cub1",
        "bel", "smacs", "rmacs", "enacs", "rmcup", "sc", "rc"})
    add_formatted(out, name, 0);  // a string without parameters may still hold %%
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) add_formatted(out, "cup", r, c);
  for (int n = 1; n <= cols; ++n) add_formatted(out, "cuf", n);
  // Where cup is missing, a row address and a column address place the cursor.
  for (int r = 0; r < rows; ++r) add_formatted(out, "vpa", r);
  for (int c = 0; c < cols; ++c) add_formatted(out, "hpa", c);
  for (int i = 0; i < 16; ++i) {
    for (const char* name : {"setaf", "setf"}) add_formatted(out, name, i);
    if (i < 8)
      for (const char* name : {"setab", "setb"}) add_formatted(out, name, i);
  }
  bool mouse = string_of("kmous") || string_of("XM");
  if (mouse) {
    add_formatted(out, "XM", 0);
    add_formatted(out, "XM", 1);
    for (const char* mode : {"1000", "1002", "1003", "1005", "1006", "1015"})
      for (const char* end : {"h", "l"}) out->literals.insert(std::string("\x1b[?") + mode + end);
  }
}

}  // namespace

int listed_strings_load(const char* term, int rows, int cols, listed_strings* out) {
  *out = listed_strings{};
  out->term = term;
  return with_entry(term, [&] { list_entry(out, rows, cols); });
}

std::string unlisted_bytes(const listed_strings& l, const std::string& out) {
  for (size_t i = 0; i < out.size();) {
    if (size_t n = sgr_at(out, i); n && sgr_listed(l, out.substr(i + 2, n - 3))) {
      i += n;
      continue;
    }
    // The longest listed string here (some begin with a printable lead-in, as "~" does).
    size_t longest = 0;
    for (auto it = l.literals.lower_bound(std::string(1, out[i]));
         it != l.literals.end() && (*it)[0] == out[i]; ++it)
      if (it->size() > longest && out.compare(i, it->size(), *it) == 0) longest = it->size();
    if (longest) {
      i += longest;
      continue;
    }
    if (plain_byte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    return "at byte " + std::to_string(i) + ": " + escaped_bytes(out.substr(i, 16));
  }
  return "";
}

bool compile_entries(const std::string& dir, const std::string& source) {
  write_file(dir + "/entries.src", source);
  process_result r =
      run_process({"/bin/sh", "-c", "tic -x -o \"$0\" \"$0/entries.src\"", dir}, dir);
  return r.status == 0;
}

std::string escaped_bytes(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      s += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    } else {
      s.push_back(static_cast<char>(c));
    }
  }
  return s;
}
