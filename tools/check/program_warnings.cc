// The menu checker's warnings about the program of each item, by the runner's own rules.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "check/check_report.h"
#include "menu/text.h"
#include "platform/dos.h"
#include "platform/program_lookup.h"
#include "shell/runner.h"

namespace {

// Characters a command shell would act on; the runner passes them on as they are.
constexpr char shell_syntax[] = "*?~$|;<>'\"`&()[]{}\\";

std::string syntax_in(const std::string& command) {
  std::string seen;
  for (char c : command)
    if (c && std::strchr(shell_syntax, c) && seen.find(c) == std::string::npos) seen += c;
  return seen;
}

std::string spaced(const std::string& chars) {
  std::string out;
  for (char c : chars) out += (out.empty() ? "" : " ") + std::string(1, c);
  return out;
}

// A path the lookup found, with "./" before one in the current directory.
std::string shown_path(const std::string& found) {
  return found.find('/') == std::string::npos ? "./" + found : found;
}

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// A directory of the system's own programs, which know nothing of the -e word.
bool system_directory(const std::string& found) {
  static const char* const dirs[] = {"/bin",       "/sbin",           "/usr/bin",
                                     "/usr/sbin",  "/usr/local/bin",  "/usr/local/sbin",
                                     "/usr/games", "/usr/local/games"};
  size_t slash = found.rfind('/');
  if (slash == std::string::npos) return false;
  std::string dir = real_path(slash == 0 ? "/" : found.substr(0, slash));
  for (const char* d : dirs)
    if (real_path(d) == dir) return true;
  return false;
}

void note_program(const checked_item& it, const char* path, std::vector<std::string>* out) {
  std::string at = line_prefix(it.line);
  std::string syntax = syntax_in(it.command);
  if (!syntax.empty())
    out->push_back(at + "command " + as_written(it.command) + " has shell syntax in it (" +
                   spaced(syntax) +
                   "), which reaches the program as plain words: nothing is run through a "
                   "shell; put the command in a script and run the script");
  std::string text = it.command;
  char* words[64];
  if (split_words(text.data(), words, 64) < 1) return;
  std::string word = words[0];
  cut_extension(words[0]);
  std::string found;
  bool runs = lookup_program(words[0], path, &found);
  if (word != words[0])
    out->push_back(at + "program word " + quoted(word) + " loses its extension: the shell runs " +
                   quoted(words[0]) + " instead" +
                   (runs ? ", which is " + shown_path(found) : ", which cannot be found") +
                   "; run it through a wrapper or a symbolic link whose name has no dot");
  if (!runs) {
    out->push_back(at + "program " + quoted(words[0]) + " cannot be found or run now");
    return;
  }
  // With no PATH the lookup tries the current directory alone: a hit there wins over PATH.
  std::string here;
  if (!std::strchr(words[0], '/') && lookup_program(words[0], nullptr, &here))
    out->push_back(at + "program " + quoted(words[0]) + " is found in the current directory (" +
                   shown_path(here) +
                   ") ahead of PATH, so whatever is there when the shell starts runs; start the "
                   "shell from a directory you trust, or give the program's full path");
  if (it.id >= 1 && it.id <= 99 && system_directory(found))
    out->push_back(at + "id " + std::to_string(it.id) + " is chain-aware, but " + found +
                   " is a system program: it is given the -e word and its exit code steers the "
                   "shell; give it an id of 100-255");
}

}  // namespace

void note_programs(const check_report& report, std::vector<std::string>* out) {
  const char* path = dos_getenv("PATH");
  for (const auto& it : report.items)
    if (it.id != 0 && !it.command.empty()) note_program(it, path, out);
}
