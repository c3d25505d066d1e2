// Menus from text for tests: a clean shell on the in-memory services, a menu file's text loaded
// into a ring, and the ring read back.
#pragma once
#include <string>

#include "menu/menu_item.h"

// Resets shell_state and installs the in-memory DOS services and the test console.
void start_clean_shell();

// Loads a menu whose file holds text, through the in-memory DOS services. An empty menu is a
// fatal exit: run the load through run_in_child when the text may hold no item.
menu_item* load_menu_text(const std::string& text);

// The ring's labels in order, joined with "|".
std::string ring_labels(menu_item* first);
