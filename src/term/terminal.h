// The real terminal behind the console: terminfo output, termios raw mode, key decoding.
#pragma once
#include <string>

// Takes the terminal over and installs it as the console backend. Returns 0, or -1 with a
// one-line reason in *error (standard input is not a terminal, for instance); on failure the
// terminal is left untouched.
int terminal_open(std::string* error);
