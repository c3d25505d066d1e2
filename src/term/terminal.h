// The real terminal behind the console: terminfo output, termios raw mode, key decoding.
#pragma once
#include <string>

// Takes the terminal over on in_fd (keys, modes) and out_fd (output, size) and installs it as
// the console backend; the shell passes its standard input and output, a test any pair of
// descriptors of one terminal. Returns 0, or -1 with a one-line reason in *error (standard
// input is not a terminal, for instance); on failure the terminal is left untouched. The
// descriptors must stay open until console_close.
int terminal_open_fds(int in_fd, int out_fd, std::string* error);
// Whether the menu takes clicks where the terminal reports them (it does unless told not to);
// for after terminal_open_fds.
void terminal_use_mouse(bool wanted);
// Whether Ctrl+Z may stop the shell's job (it may unless told not to: a login shell has nobody
// to give the terminal to); for after terminal_open_fds. Never where the shell was started with
// SIGTSTP ignored, whatever allowed says.
void terminal_allow_suspend(bool allowed);
