// --help and --version, answered alike by every small tool shipped beside the shell.
#pragma once
#include <cstdio>
#include <cstring>

// When the only word is "--help" (the usage text on standard output) or "--version" (the
// tool's name and version), prints it and returns the exit status: 0, or 1 (with a message)
// when standard output cannot take it. Returns -1 for any other command line.
inline int tool_help_or_version(int argc, char** argv, const char* name, const char* usage) {
  if (argc != 2) return -1;
  if (std::strcmp(argv[1], "--help") == 0)
    std::fputs(usage, stdout);
  else if (std::strcmp(argv[1], "--version") == 0)
    std::printf("%s %s\n", name, VZ_VERSION);
  else
    return -1;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output\n", name);
  return 1;
}

// A usage error: the usage text's first line on standard error; returns the status, 2.
inline int tool_usage_error(const char* usage) {
  const char* end = std::strchr(usage, '\n');
  std::fwrite(usage, 1, end ? static_cast<size_t>(end - usage + 1) : std::strlen(usage), stderr);
  return 2;
}
