// The menu checker's warnings about the program of each item, by the runner's own rules.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "chain/protocol.h"
#include "chain/runner.h"
#include "check/check_report.h"
#include "check/check_text.h"
#include "menu/text.h"
#include "platform/dos.h"
#include "platform/program_lookup.h"
#include "platform/trusted_dir.h"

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

// What the trust rule does with a bare program word that names a file in the current
// directory: where only the user can write, it runs ahead of PATH's (a note, unless PATH's is
// the same file); where others can write, it is passed over (a warning). Returns 1 when it said
// that nothing runs at all.
int note_here(const checked_item& it, const char* word, const char* path, int trusted,
              check_report* report) {
  std::string here, along;
  // The shell's own lookup, with the directory taken as trusted and then as not.
  if (std::strchr(word, '/') || !lookup_program(word, nullptr, &here, nullptr, 1)) return 0;
  bool on_path = lookup_program(word, path, &along, nullptr, 0);
  std::string at = line_prefix(it.line) + "program " + as_written(word) + " ";
  if (trusted) {
    if (on_path && real_path(here) == real_path(along)) return 0;
    report->notes.push_back(
        at + "is found in the current directory (" + shown_path(here) + ")" +
        (on_path ? ", ahead of PATH's " + along : "") +
        ": started from another directory, the shell looks for it along PATH only");
    return 0;
  }
  report->warnings.push_back(
      at + "in the current directory (" + shown_path(here) +
      ") is passed over, since others can write to this directory: " +
      (on_path ? "the shell runs PATH's " + along
               : "PATH has none, so nothing runs; give the program's full path"));
  return on_path ? 0 : 1;
}

void note_program(const checked_item& it, const char* path, int trusted, check_report* report) {
  std::vector<std::string>* out = &report->warnings;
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
  bool runs = lookup_program(words[0], path, &found, nullptr, trusted);
  if (word != words[0])
    out->push_back(at + "program word " + as_written(word) +
                   " loses its extension: the shell runs " + as_written(words[0]) + " instead" +
                   (runs ? ", which is " + shown_path(found) : ", which cannot be found") +
                   "; run it through a wrapper or a symbolic link whose name has no dot");
  if (note_here(it, words[0], path, trusted, report)) return;
  if (!runs) {
    out->push_back(at + "program " + as_written(words[0]) + " cannot be found or run now");
    return;
  }
  if (chain_aware(it.id) && system_directory(found))
    out->push_back(at + "id " + std::to_string(it.id) + " is chain-aware, but " + found +
                   " is a system program: it is given the -e word and its exit code steers the "
                   "shell; give it an id of 100-255");
}

}  // namespace

void note_programs(check_report* report) {
  const char* path = dos_getenv("PATH");
  // One verdict for the whole menu, as the shell's lookups would each reach.
  int trusted = directory_is_trusted(".");
  for (const auto& it : report->items)
    if (it.id != 0 && !it.command.empty()) note_program(it, path, trusted, report);
}
