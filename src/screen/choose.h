// The selection loop: the highlight bar and the keys that move it.
#pragma once

#include "menu/menu_item.h"

// The chosen item, or nullptr for Escape.
menu_item* choose_item(menu_item* first);
