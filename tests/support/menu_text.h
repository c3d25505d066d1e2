// Menus from text for tests: a menu file's text loaded into a ring, and the ring read back.
#pragma once
#include <string>

#include "menu/menu_file.h"

// Loads a menu whose file holds text, through the in-memory DOS services; returns
// menu_file_load's result. The caller releases the ring.
int load_menu_text(const std::string& text, menu_file* out);

// The ring's labels in order, joined with "|".
std::string ring_labels(menu_item* first);
