// What is sent to the terminal with its capabilities: padding dropped, the cursor moved, the
// screen cleared, the look changed.
#include "term/caps_output.h"

#include <algorithm>

#include "terminfo/terminfo_format.h"

namespace {

constexpr char csi[] = "\x1b[";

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

}  // namespace

std::string caps_param(const std::string& cap, int p1, int p2) {
  std::string s;
  if (!cap.empty()) terminfo_format(&s, cap.c_str(), {p1, p2}, nullptr);
  return s;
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
      put_cap(out, caps_param(c.cup, row, col));
      return;
    }
    put_cap(out, caps_param(c.vpa, row));
    put_cap(out, caps_param(c.hpa, col));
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
    put_cap(out, caps_param(c.cuf, count));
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
