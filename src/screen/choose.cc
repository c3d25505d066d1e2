// The selection loop: one table row per key that moves the bar, a letter search for the rest,
// and clicks on the labels.
#include "screen/choose.h"

#include "menu/label_utf8.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/mouse_report.h"
#include "platform/unicode.h"
#include "screen/menu_box.h"
#include "screen/notice.h"

namespace {

enum key_action { act_leave, act_choose, act_next, act_prev, act_first, act_last };

struct key_binding {
  uint16_t key;
  key_action action;
};

// Matched on the full 16-bit value: keypad keys that deliver other values search instead.
constexpr key_binding bindings[] = {
    {key_escape, act_leave},   {key_enter, act_choose}, {key_tab, act_next},
    {key_space, act_next},     {key_right, act_next},   {key_down, act_next},
    {key_shift_tab, act_prev}, {key_left, act_prev},    {key_up, act_prev},
    {key_home, act_first},     {key_end, act_last},
};

// The character a key types, as a Unicode code point: a character key's own, else the code
// page 437 character of a PC value's low byte; 0 for none (F1, Alt+X, a mouse report).
uint32_t key_character(int key) {
  if (key < 0) return 0;
  if (key & key_char_flag) return static_cast<uint32_t>(key & 0x1FFFFF);
  if (key > 0xFFFF) return 0;
  return cp437_to_unicode(static_cast<unsigned char>(key & 0xFF));
}

const key_binding* binding_for(int key) {
  for (const key_binding& b : bindings)
    if (b.key == key) return &b;
  return nullptr;
}

// What a mouse report does to the bar. A press on a label moves the bar there; one on the label
// the bar is on arms it, and letting go over that label runs it, so a click runs only when it
// is over and no report of it is left to reach the program. The wheel moves as Up and Down.
// Returns true when the current item is to run.
bool follow_mouse(const mouse_report& m, menu_item* first, menu_item** current, menu_item** armed) {
  menu_item* was_armed = *armed;
  *armed = nullptr;
  menu_item* at = item_at(first, m.row, m.col);
  if (m.release)
    return was_armed && at == was_armed && (m.button == mouse_left || m.button == mouse_unnamed);
  if (m.button == mouse_wheel_up) *current = (*current)->prev;
  if (m.button == mouse_wheel_down) *current = (*current)->next;
  if (m.button != mouse_left || !at) return false;
  if (at == *current)
    *armed = at;
  else
    *current = at;
  return false;
}

}  // namespace

menu_item* find_by_letter(menu_item* current, int key) {
  uint32_t c = key_character(key);
  if (c == 0) return nullptr;
  c = unicode_fold(c);
  menu_item* item = current;
  do {
    item = item->next;
    uint32_t initial = label_initial(item->label);
    if (initial && unicode_fold(initial) == c) return item;
  } while (item != current);
  return nullptr;
}

int key_searches(int key) {
  return !binding_for(key) && key_character(key) != 0;
}

menu_item* choose_item(menu_item* first, int normal_attr, int highlight_attr, bool notice) {
  if (!first) return nullptr;
  menu_item* current = first;
  menu_item* armed = nullptr;  // pressed on the bar's label: runs when let go there
  for (;;) {
    write_label(current, highlight_attr);
    int key = read_key();
    if (notice) clear_notice(normal_attr);
    notice = false;
    write_label(current, normal_attr);
    mouse_report m;
    if (mouse_from_value(key, &m)) {
      if (follow_mouse(m, first, &current, &armed)) return current;
      continue;
    }
    armed = nullptr;
    const key_binding* b = binding_for(key);
    if (!b) {
      if (!key_searches(key)) continue;  // a key without a character: nothing to look for
      if (menu_item* found = find_by_letter(current, key))
        current = found;
      else
        beep();
      continue;
    }
    switch (b->action) {
      case act_leave:
        return nullptr;
      case act_choose:
        return current;
      case act_next:
        current = current->next;
        break;
      case act_prev:
        current = current->prev;
        break;
      case act_first:
        current = first;
        break;
      case act_last:
        current = first->prev;
        break;
    }
  }
}
