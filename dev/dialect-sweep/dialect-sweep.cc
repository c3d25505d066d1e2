// dialect-sweep: starts the shell on each terminfo entry named (on the command line, else one a
// line on standard input), leaves it with one Escape and prints one line per entry: its name,
// the verdict (refused, left or FAILED), whether terminfo describes it or the built-in
// description stood in ("-" for a refused one), and the reason refused or what went wrong.
//
//   dialect-sweep [--lang LANG] [TERM...]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dialect_run.h"
#include "process_run.h"

int main(int argc, char** argv) {
  std::string lang = "C.UTF-8";
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc)
      lang = argv[++i];
    else
      names.push_back(argv[i]);
  }
  if (names.empty())
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) names.push_back(line);
  std::string dir = make_temp_dir();
  if (dir.empty()) return 1;
  write_file(dir + "/menu.asc", dialect_menu);
  int failed = 0;
  for (const std::string& term : names) {
    dialect_run r;
    dialect_start(&r, dir, term, lang);
    dialect_leave(&r);
    failed += r.verdict == dialect_failed;
    const char* description = r.verdict == dialect_refused ? "-"
                              : r.described                ? "terminfo"
                                                           : "built-in";
    std::printf("%s\t%s\t%s\t%s\n", term.c_str(), dialect_verdict_name(r.verdict), description,
                r.why.c_str());
    std::fflush(stdout);
  }
  remove_tree(dir);
  return failed ? 1 : 0;
}
