// Everything read from terminfo, output strings and key strings, with a built-in ANSI set for
// terminals it does not know.
#include "term/caps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "term/terminfo_file.h"
#include "term/terminfo_find.h"
#include "term/terminfo_format.h"

namespace {

// PC colour order (1 blue, 4 red) to ANSI order (1 red, 4 blue).
constexpr int ansi_from_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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
constexpr char csi[] = "\x1b[";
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

// The entry being read; let go once its strings are copied into the caps.
terminfo_entry entry;

// value as %d writes it.
void put_decimal(std::string* out, int value) {
  char digits[12];
  int n = 0;
  long v = value;
  if (v < 0) {
    out->push_back('-');
    v = -v;
  }
  do digits[n++] = static_cast<char>('0' + v % 10), v /= 10;
  while (v);
  while (n) out->push_back(digits[--n]);
}

// The entry is read only through cap, flag, number and param, over the compiled entry as
// terminfo_file reads it and the strings as terminfo_format fills them in.

// A string of the entry, empty where it has none, and also where what it sends depends on what
// was sent before (it reads one of terminfo's static variables, %gA to %gZ): worked out once
// and sent again and again, it could be wrong.
std::string cap(const char* name) {
  const char* s = terminfo_string(entry, name);
  if (!s) return {};
  for (const char* p = s; (p = std::strstr(p, "%g")) != nullptr; p += 2)
    if (p[2] >= 'A' && p[2] <= 'Z') return {};
  return s;
}

// A flag of the entry: false where it is missing or unknown.
bool flag(const char* name) {
  return terminfo_flag(entry, name) > 0;
}

// A number of the entry: -1 where it is missing.
int number(const char* name) {
  int n = terminfo_number(entry, name);
  return n < 0 ? -1 : n;
}

// A parameterised string with its parameters filled in; empty for an empty string.
std::string param(const std::string& cap, int p1, int p2 = 0) {
  std::string s;
  if (!cap.empty()) terminfo_format(&s, cap.c_str(), {p1, p2}, nullptr);
  return s;
}

// A string sent as it is, its %-escapes (%% for a percent sign) worked out.
std::string plain_cap(const char* name) {
  std::string s = cap(name);
  return s.find('%') == std::string::npos ? s : param(s, 0);
}

void read_acsc(term_caps* c, const char* pairs) {
  std::memset(c->acs, 0, sizeof c->acs);
  for (size_t i = 0; pairs[i] && pairs[i + 1]; i += 2) {
    unsigned char letter = static_cast<unsigned char>(pairs[i]);
    if (letter < 128) c->acs[letter] = pairs[i + 1];
  }
}

// The colours, only where they can be given back at the end (sgr0 or op).
void read_colours(term_caps* c) {
  int n = number("colors");
  std::string setaf = cap("setaf"), setab = cap("setab");
  bool pc_order = false;
  if (setaf.empty() || setab.empty()) {
    // The older setf/setb take colours in PC order already.
    setaf = cap("setf");
    setab = cap("setb");
    pc_order = true;
  }
  bool resettable = !c->sgr0.empty() || !c->op.empty();
  c->colours = setaf.empty() || setab.empty() || n < 8 || !resettable ? 0 : n >= 16 ? 16 : 8;
  for (int i = 0; i < c->colours; ++i) {
    int value = pc_order ? ((i & 8) | ansi_from_pc[i & 7]) : i;
    c->setaf[i] = param(setaf, value);
    if (i < 8) c->setab[i] = param(setab, value);
  }
}

// Attributes that only sgr0 turns off are left out where it is missing.
void read_attributes(term_caps* c) {
  c->sgr0 = plain_cap("sgr0");
  c->op = plain_cap("op");
  std::string rev = plain_cap("rev"), smso = plain_cap("smso"), rmso = plain_cap("rmso");
  if (!c->sgr0.empty()) c->bold = plain_cap("bold");
  if (!rev.empty() && !c->sgr0.empty()) {
    c->standout = rev;
    c->standout_end = c->sgr0;
  } else if (!smso.empty() && (!rmso.empty() || !c->sgr0.empty())) {
    c->standout = smso;
    c->standout_end = rmso.empty() ? c->sgr0 : rmso;
  }
}

int bold_needed(const term_caps& c, int attr) {
  return attr >= 0 && attr < attr_default && c.colours < 16 && (attr & 0x08) && !c.bold.empty();
}

// What turns off everything we may have set: sgr0, else the default colours and standout's end.
void put_reset(std::string* out, const term_caps& c) {
  if (!c.sgr0.empty()) {
    put_cap(out, c.sgr0);
    return;
  }
  put_cap(out, c.op);
  put_cap(out, c.standout_end);
}

// The separate strings that change the look, as terminfo gives them.
void put_attr_parts(std::string* out, const term_caps& c, int from, int to) {
  if (to == attr_default || to == attr_standout) {
    if (from == attr_standout)
      put_cap(out, c.standout_end);
    else if (from != attr_default)
      put_reset(out, c);
    if (to == attr_standout) put_cap(out, c.standout);
    return;
  }
  int fg = to & 0x0F, bg = (to >> 4) & 0x07;
  // Bold can only be turned off by sgr0, which also drops the colours; so can an unknown state.
  bool reset = from < 0 || from == attr_standout || (bold_needed(c, from) && !bold_needed(c, to));
  // After a reset, or from the terminal's own colours, every part is sent.
  bool all = reset || from == attr_default;
  if (reset) put_reset(out, c);
  if (bold_needed(c, to) && (all || !bold_needed(c, from))) put_cap(out, c.bold);
  int ansi_fg = (c.colours >= 16 ? (fg & 8) : 0) | ansi_from_pc[fg & 7];
  int from_fg = from & 0x0F, from_bg = (from >> 4) & 0x07;
  if (all || (from_fg & 7) != (fg & 7) || (c.colours >= 16 && from_fg != fg))
    put_cap(out, c.setaf[ansi_fg]);
  if (all || from_bg != bg) put_cap(out, c.setab[ansi_from_pc[bg]]);
}

// Length of an SGR sequence ("CSI digits-and-semicolons m") starting at s[at], or 0.
size_t sgr_length(const std::string& s, size_t at) {
  if (s.compare(at, 2, csi) != 0) return 0;
  for (size_t i = at + 2; i < s.size(); ++i) {
    if (s[i] == 'm') return i + 1 - at;
    if (!(s[i] >= '0' && s[i] <= '9') && s[i] != ';') return 0;
  }
  return 0;
}

// Joins SGR sequences that follow each other into one: "CSI m CSI 97m" becomes "CSI 0;97m".
void append_joined(std::string* out, const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t n = sgr_length(s, i);
    if (n == 0) {
      out->push_back(s[i++]);
      continue;
    }
    std::string params;
    bool joined = sgr_length(s, i + n) != 0;
    for (; n != 0; i += n, n = sgr_length(s, i)) {
      std::string p = s.substr(i + 2, n - 3);
      if (joined && p.empty()) p = "0";  // an empty list means 0, but not inside a longer one
      if (!params.empty()) params += ';';
      params += p;
    }
    *out += csi + params + "m";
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
bool describes_no_screen() {
  for (const char* name : {"cup", "hpa", "vpa", "home", "clear", "el", "ed", "cuf1", "cuu1"})
    if (!cap(name).empty()) return false;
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
  if (terminfo_load(&entry, term, terminfo_env_now()) != terminfo_ok) return caps_unknown;
  // A generic type that lists no screen of its own: the built-in description serves better. A
  // printing terminal has no screen to draw on.
  if (flag("gn") && describes_no_screen()) {
    term_caps_unload();
    return caps_unknown;
  }
  if (flag("hc")) {
    term_caps_unload();
    return caps_hardcopy;
  }
  caps_reset(c);
  c->from_terminfo = true;
  c->cup = cap("cup");
  c->cup_ansi = c->cup == ansi_cup;
  if (c->cup.empty()) {
    c->hpa = cap("hpa");
    c->vpa = cap("vpa");
    if (c->hpa.empty() || c->vpa.empty()) {
      term_caps_unload();
      return caps_no_cursor;
    }
  }
  read_attributes(c);
  if (number("xmc") > 0) drop_attributes(c);
  c->cnorm = plain_cap("cnorm");
  c->clear = plain_cap("clear");
  c->el = plain_cap("el");
  c->ed = plain_cap("ed");
  c->cuf = cap("cuf");
  c->cuf_ansi = c->cuf == ansi_cuf;
  c->cuf1 = plain_cap("cuf1");
  c->cub1 = plain_cap("cub1");
  c->bel = plain_cap("bel");
  c->bce = flag("bce");
  c->smacs = plain_cap("smacs");
  c->rmacs = plain_cap("rmacs");
  c->enacs = plain_cap("enacs");
  c->rmcup = plain_cap("rmcup");
  c->sc = plain_cap("sc");
  c->rc = plain_cap("rc");
  std::string xm = cap("XM");
  c->mouse = !cap("kmous").empty() || !xm.empty();
  c->mouse_xm_off = param(xm, 0);
  std::string acsc = cap("acsc");
  if (c->smacs.empty()) acsc.clear();
  read_acsc(c, acsc.c_str());
  c->last_cell_scrolls = flag("am") && !flag("xenl");
  read_colours(c);
  c->keys = key_table_builtin();
  for (const terminfo_key& k : terminfo_keys) key_table_add(&c->keys, cap(k.name), k.key);
  term_caps_unload();
  return caps_loaded;
}

void term_caps_unload() {
  entry = terminfo_entry{};
}

void put_cap(std::string* out, const std::string& cap) {
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      size_t end = cap.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out->push_back(cap[i]);
  }
}

void put_move(std::string* out, const term_caps& c, int row, int col) {
  if (c.from_terminfo && !c.cup_ansi) {
    if (!c.cup.empty()) {
      put_cap(out, param(c.cup, row, col));
      return;
    }
    put_cap(out, param(c.vpa, row));
    put_cap(out, param(c.hpa, col));
    return;
  }
  out->append(csi);
  put_decimal(out, row + 1);
  out->push_back(';');
  put_decimal(out, col + 1);
  out->push_back('H');
}

void put_right(std::string* out, const term_caps& c, int count) {
  if (!c.from_terminfo || c.cuf_ansi) {
    out->append(csi);
    put_decimal(out, count);
    out->push_back('C');
    return;
  }
  if (!c.cuf.empty()) {
    put_cap(out, param(c.cuf, count));
    return;
  }
  if (c.cuf1.empty()) return;
  for (int i = 0; i < count; ++i) put_cap(out, c.cuf1);
}

void put_clear(std::string* out, const term_caps& c, int rows, int cols) {
  if (!c.clear.empty()) {
    put_cap(out, c.clear);
    return;
  }
  put_move(out, c, 0, 0);
  if (!c.ed.empty()) {
    put_cap(out, c.ed);
    return;
  }
  for (int r = 0; r < rows; ++r) {
    put_move(out, c, r, 0);
    if (!c.el.empty()) {
      put_cap(out, c.el);
      continue;
    }
    int blanks = cols - (c.last_cell_scrolls && r == rows - 1 ? 1 : 0);
    out->append(static_cast<size_t>(std::max(blanks, 0)), ' ');
  }
  put_move(out, c, 0, 0);
}

bool can_erase_screen(const term_caps& c) {
  return !c.clear.empty() || !c.ed.empty();
}

int caps_look(const term_caps& c, int attr, int cleared) {
  if (c.colours > 0) return attr;
  return attr == cleared || c.standout.empty() ? attr_default : attr_standout;
}

bool erase_shows(const term_caps& c, int look) {
  return look == attr_default || (c.bce && look >= 0 && look < attr_default);
}

void put_attr(std::string* out, const term_caps& c, int from, int to) {
  if (from == to) return;
  std::string parts;
  put_attr_parts(&parts, c, from, to);
  append_joined(out, parts);
}
