// The titled box on the right of the screen and the labels inside it.
#pragma once

#include "menu/menu_item.h"

constexpr const char* menu_title = "Velmora";

void draw_menu_box(int attr, const char* title, int count);
// Writes each label from (row, col) downwards and records where it went.
void place_items(menu_item* first, int row, int col);
