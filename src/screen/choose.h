// The selection loop: the highlight bar and the keys that move it.
#pragma once
#include <cstdint>

#include "menu/menu_item.h"
#include "platform/keys.h"

// The item a letter key moves to: the first one after current, going round the ring and ending
// with current itself, whose label starts with the key's character (a character key's code
// point, or a PC value's low byte as a code page 437 character), both case folded by Unicode.
// nullptr when none does, or the key has no character.
menu_item* find_by_letter(menu_item* current, int key);
// 1 when the selection loop hands key to the letter search: no binding acts on it (Space, for
// one, always moves to the next item) and it has a character; else 0.
int key_searches(int key);

// Shows the bar (the label in highlight_attr) on the labels placed by place_items, starting on
// first, and follows the keys and the mouse; a label the bar leaves goes back to normal_attr.
// A left click on a label moves the bar there, and on the label the bar is on runs it; the
// wheel moves as Up and Down; other clicks do nothing. Returns the chosen item (Enter), or
// nullptr for Escape. Beeps for a letter nothing starts with. notice: a notice is shown (see
// screen/notice.h); the first key takes it away and then does what it always does, so no key
// typed is lost to it.
menu_item* choose_item(menu_item* first, int normal_attr, int highlight_attr, bool notice = false);
