// Test helpers for the shell's own state: trapping its exits, loading menus from text.
#pragma once
#include <functional>
#include <string>

#include "menu/menu_file.h"

// Thrown by the trapped exit in place of ending the process.
struct shell_exit_called {
  int status;
};

// What a trapped exit left: its status (-1 when none happened) and the bytes on stderr.
struct exit_capture {
  int status = -1;
  std::string err;
};

// Runs fn with shell_exit trapped and stderr captured.
exit_capture capture_exit(const std::function<void()>& fn);

// Resets shell_state and installs the in-memory DOS services and the test console.
void start_clean_shell();

// Loads a menu whose file holds text, through the in-memory DOS services; returns
// menu_file_load's result. The caller releases the ring.
int load_menu_text(const std::string& text, menu_file* out);

// The ring's labels in order, joined with "|".
std::string ring_labels(menu_item* first);
