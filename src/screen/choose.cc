// placeholder: replaced by the selection work
#include "screen/choose.h"
menu_item* choose_item(menu_item*) { return nullptr; }
