// Reads the terminal's key strings from terminfo into a decode table.
#include "term/keys.h"

#include <curses.h>
#include <term.h>

namespace {

struct terminfo_key {
  const char* name;
  named_key key;
};

// kent is the keypad Enter; kcbt is Shift+Tab.
constexpr terminfo_key terminfo_keys[] = {
    {"kcuu1", kb_up},      {"kcud1", kb_down},   {"kcub1", kb_left},    {"kcuf1", kb_right},
    {"khome", kb_home},    {"kend", kb_end},     {"kpp", kb_page_up},   {"knp", kb_page_down},
    {"kich1", kb_insert},  {"kdch1", kb_delete}, {"kcbt", kb_back_tab}, {"kent", kb_enter},
    {"kbs", kb_backspace}, {"ka1", kb_home},     {"ka3", kb_page_up},   {"kc1", kb_end},
    {"kc3", kb_page_down}, {"kf1", kb_f1},       {"kf2", kb_f2},        {"kf3", kb_f3},
    {"kf4", kb_f4},        {"kf5", kb_f5},       {"kf6", kb_f6},        {"kf7", kb_f7},
    {"kf8", kb_f8},        {"kf9", kb_f9},       {"kf10", kb_f10},      {"kf11", kb_f11},
    {"kf12", kb_f12}};

}  // namespace

key_table term_key_table(bool have_terminfo) {
  key_table t = key_table_builtin();
  if (!have_terminfo) return t;
  for (const terminfo_key& k : terminfo_keys) {
    const char* s = tigetstr(k.name);
    // tigetstr gives -1 for a name it does not know and nullptr for a key this terminal lacks.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
    key_table_add(&t, s, k.key);
  }
  return t;
}
