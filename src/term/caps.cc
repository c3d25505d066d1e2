// Everything read from terminfo, output strings and key strings, with a built-in ANSI set for
// terminals it does not know. What is sent with them is caps_output's.
#include "term/caps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "term/caps_output.h"
#include "terminfo/terminfo_file.h"
#include "terminfo/terminfo_find.h"

namespace {

constexpr char ansi_sgr0[] = "\x1b[m";
constexpr char ansi_bold[] = "\x1b[1m";
constexpr char ansi_reverse[] = "\x1b[7m";
constexpr char ansi_cuf1[] = "\x1b[C";
constexpr char ansi_bel[] = "\a";
constexpr char ansi_cnorm[] = "\x1b[?25h";
constexpr char ansi_sc[] = {'\x1b', '7', '\0'};
constexpr char ansi_rc[] = {'\x1b', '8', '\0'};
constexpr char ansi_clear[] = "\x1b[H\x1b[2J";
constexpr char ansi_el[] = "\x1b[K";
constexpr char ansi_ed[] = "\x1b[J";
constexpr char ansi_cub1[] = "\b";
// Cursor address and cursor right as nearly every terminfo entry spells them: formatting these
// directly costs a fraction of running them through the terminfo formatter at every move.
constexpr char ansi_cup[] = "\x1b[%i%p1%d;%p2%dH";
constexpr char ansi_cuf[] = "\x1b[%p1%dC";
constexpr char ansi_smacs[] = "\x1b(0";
constexpr char ansi_rmacs[] = "\x1b(B";
constexpr char vt100_acsc[] = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
// xterm's "use the normal screen buffer", understood by every terminal that has a second one.
constexpr char vt_leave_alternate[] = "\x1b[?1049l";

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

// The entry is read only through cap, flag, number and caps_param, over the compiled entry as
// terminfo_file reads it and the strings as terminfo_format fills them in. The entry is a local
// of term_caps_load: nothing of it outlives the load.

// A string of the entry, empty where it has none, and also where what it sends depends on what
// was sent before (it reads one of terminfo's static variables, %gA to %gZ): worked out once
// and sent again and again, it could be wrong.
std::string cap(const terminfo_entry& entry, const char* name) {
  const char* s = terminfo_string(entry, name);
  if (!s) return {};
  for (const char* p = s; (p = std::strstr(p, "%g")) != nullptr; p += 2)
    if (p[2] >= 'A' && p[2] <= 'Z') return {};
  return s;
}

// A flag of the entry: false where it is missing or unknown.
bool flag(const terminfo_entry& entry, const char* name) {
  return terminfo_flag(entry, name) > 0;
}

// A number of the entry: -1 where it is missing.
int number(const terminfo_entry& entry, const char* name) {
  int n = terminfo_number(entry, name);
  return n < 0 ? -1 : n;
}

// A string sent as it is, its %-escapes (%% for a percent sign) worked out.
std::string plain_cap(const terminfo_entry& entry, const char* name) {
  std::string s = cap(entry, name);
  return s.find('%') == std::string::npos ? s : caps_param(s, 0);
}

void read_acsc(term_caps* c, const char* pairs) {
  std::memset(c->acs, 0, sizeof c->acs);
  for (size_t i = 0; pairs[i] && pairs[i + 1]; i += 2) {
    unsigned char letter = static_cast<unsigned char>(pairs[i]);
    if (letter < 128) c->acs[letter] = pairs[i + 1];
  }
}

// The colours, only where they can be given back at the end (sgr0 or op).
void read_colours(term_caps* c, const terminfo_entry& entry) {
  int n = number(entry, "colors");
  std::string setaf = cap(entry, "setaf"), setab = cap(entry, "setab");
  bool pc_order = false;
  if (setaf.empty() || setab.empty()) {
    // The older setf/setb take colours in PC order already.
    setaf = cap(entry, "setf");
    setab = cap(entry, "setb");
    pc_order = true;
  }
  bool resettable = !c->sgr0.empty() || !c->op.empty();
  c->colours = setaf.empty() || setab.empty() || n < 8 || !resettable ? 0 : n >= 16 ? 16 : 8;
  for (int i = 0; i < c->colours; ++i) {
    int value = pc_order ? ((i & 8) | ansi_from_pc[i & 7]) : i;
    c->setaf[i] = caps_param(setaf, value);
    if (i < 8) c->setab[i] = caps_param(setab, value);
  }
}

// Attributes that only sgr0 turns off are left out where it is missing.
void read_attributes(term_caps* c, const terminfo_entry& entry) {
  c->sgr0 = plain_cap(entry, "sgr0");
  c->op = plain_cap(entry, "op");
  std::string rev = plain_cap(entry, "rev"), smso = plain_cap(entry, "smso"),
              rmso = plain_cap(entry, "rmso");
  if (!c->sgr0.empty()) c->bold = plain_cap(entry, "bold");
  if (!rev.empty() && !c->sgr0.empty()) {
    c->standout = rev;
    c->standout_end = c->sgr0;
  } else if (!smso.empty() && (!rmso.empty() || !c->sgr0.empty())) {
    c->standout = smso;
    c->standout_end = rmso.empty() ? c->sgr0 : rmso;
  }
}

// The record started afresh where it is: a temporary of it would take pages of stack.
void caps_reset(term_caps* c) {
  c->~term_caps();
  new (c) term_caps;
}

}  // namespace

term_caps term_caps_ansi() {
  term_caps c;
  term_caps_set_ansi(&c);
  return c;
}

void term_caps_set_ansi(term_caps* out) {
  caps_reset(out);
  term_caps& c = *out;
  c.sgr0 = ansi_sgr0;
  c.bold = ansi_bold;
  c.standout = ansi_reverse;
  c.standout_end = ansi_sgr0;
  c.cnorm = ansi_cnorm;
  c.clear = ansi_clear;
  c.el = ansi_el;
  c.ed = ansi_ed;
  c.cuf1 = ansi_cuf1;
  c.cub1 = ansi_cub1;
  c.bel = ansi_bel;
  c.smacs = ansi_smacs;
  c.rmacs = ansi_rmacs;
  c.rmcup = vt_leave_alternate;
  c.sc = ansi_sc;
  c.rc = ansi_rc;
  read_acsc(&c, vt100_acsc);
  c.keys = key_table_builtin();
  for (int i = 0; i < 8; ++i) {
    c.setaf[i] = "\x1b[3" + std::to_string(i) + "m";
    c.setab[i] = "\x1b[4" + std::to_string(i) + "m";
  }
}

namespace {

// A generic type (unknown, dialup) describes no terminal in particular, but one that lists how
// to blank or move on its screen describes its own.
bool describes_no_screen(const terminfo_entry& entry) {
  for (const char* name : {"cup", "hpa", "vpa", "home", "clear", "el", "ed", "cuf1", "cuu1"})
    if (!cap(entry, name).empty()) return false;
  return true;
}

// Where an attribute takes a cell of its own (a magic cookie), the bar's label and the box's
// right edge would move along by it: such a terminal gets no attribute at all.
void drop_attributes(term_caps* c) {
  c->sgr0.clear();
  c->op.clear();
  c->bold.clear();
  c->standout.clear();
  c->standout_end.clear();
}

}  // namespace

int term_caps_load(term_caps* c) {
  const char* term = getenv("TERM");
  if (!term || !*term) return caps_unknown;
  terminfo_entry entry;
  if (terminfo_load(&entry, term, terminfo_env_now()) != terminfo_ok) return caps_unknown;
  // A generic type that lists no screen of its own: the built-in description serves better. A
  // printing terminal has no screen to draw on.
  if (flag(entry, "gn") && describes_no_screen(entry)) return caps_unknown;
  if (flag(entry, "hc")) return caps_hardcopy;
  caps_reset(c);
  c->from_terminfo = true;
  c->cup = cap(entry, "cup");
  c->cup_ansi = c->cup == ansi_cup;
  if (c->cup.empty()) {
    c->hpa = cap(entry, "hpa");
    c->vpa = cap(entry, "vpa");
    if (c->hpa.empty() || c->vpa.empty()) return caps_no_cursor;
  }
  read_attributes(c, entry);
  if (number(entry, "xmc") > 0) drop_attributes(c);
  c->cnorm = plain_cap(entry, "cnorm");
  c->clear = plain_cap(entry, "clear");
  c->el = plain_cap(entry, "el");
  c->ed = plain_cap(entry, "ed");
  c->cuf = cap(entry, "cuf");
  c->cuf_ansi = c->cuf == ansi_cuf;
  c->cuf1 = plain_cap(entry, "cuf1");
  c->cub1 = plain_cap(entry, "cub1");
  c->bel = plain_cap(entry, "bel");
  c->bce = flag(entry, "bce");
  c->smacs = plain_cap(entry, "smacs");
  c->rmacs = plain_cap(entry, "rmacs");
  c->enacs = plain_cap(entry, "enacs");
  c->rmcup = plain_cap(entry, "rmcup");
  c->sc = plain_cap(entry, "sc");
  c->rc = plain_cap(entry, "rc");
  std::string xm = cap(entry, "XM");
  c->mouse = !cap(entry, "kmous").empty() || !xm.empty();
  c->mouse_xm_off = caps_param(xm, 0);
  std::string acsc = cap(entry, "acsc");
  if (c->smacs.empty()) acsc.clear();
  read_acsc(c, acsc.c_str());
  c->last_cell_scrolls = flag(entry, "am") && !flag(entry, "xenl");
  read_colours(c, entry);
  c->keys = key_table_builtin();
  for (const terminfo_key& k : terminfo_keys) key_table_add(&c->keys, cap(entry, k.name), k.key);
  return caps_loaded;
}
