// placeholder: replaced by the menu box work
#include "screen/menu_box.h"
void draw_menu_box(int, const char*, int) {}
void place_items(menu_item*, int, int) {}
