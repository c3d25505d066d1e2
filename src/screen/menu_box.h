// The titled box on the right of the screen and the labels inside it.
#pragma once

#include "menu/menu_item.h"

constexpr const char* menu_title = "Velmora";

// The box spans columns 46-76 from row 2; its inside, columns 47-75, holds title and labels.
constexpr int box_left = 46;
constexpr int box_width = 31;
constexpr int box_top = 2;

// Rows from the top edge to the bottom edge less one: 14 for up to 12 items, else count + 2.
int box_height(int count);
// Top edge, sides, bottom edge, the divider on row 4, then the title at (3, 50), in attr.
void draw_menu_box(int attr, const char* title, int count);
// Writes each label of the ring from (row, col) downwards in attr and records where it went.
void place_items(menu_item* first, int row, int col, int attr);
// Writes the item's label at its recorded place and puts the cursor back at its start. Only the
// label's own characters are written, cut short where they would reach the box's right edge.
void write_label(const menu_item* item, int attr);
// The item whose label, as write_label shows it, covers the cell at row, col; nullptr when
// none does.
menu_item* item_at(menu_item* first, int row, int col);
