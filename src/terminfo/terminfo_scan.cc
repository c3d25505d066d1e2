// The escapes of a parameterised string read ahead of running it, as tiparm reads them.
#include "terminfo/terminfo_scan.h"

#include <cstring>

namespace {

constexpr int max_width = 10000;  // a wider width or precision drops all the flags

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool terminfo_binary_operator(char op) {
  return op != '\0' && std::strchr("+-*/mAO&|^=<>", op) != nullptr;
}

const char* terminfo_scan_format(const char* s, std::string* fmt) {
  fmt->assign("%");
  bool allow_minus = false;  // ":" lets a '-' flag follow, where '-' is otherwise subtraction
  bool dot = false;
  bool bad = false;
  int value = 0;
  for (bool done = false; *s != '\0' && !done;) {
    switch (*s) {
      case 'c':
      case 'd':
      case 'o':
      case 'x':
      case 'X':
      case 's':
        fmt->push_back(*s);
        done = true;
        break;
      case '.':
        fmt->push_back(*s++);
        bad |= dot;
        dot = true;
        value = 0;
        break;
      case '#':
      case ' ':
        fmt->push_back(*s++);
        break;
      case ':':
        ++s;
        allow_minus = true;
        break;
      case '-':
        if (allow_minus) {
          fmt->push_back(*s++);
        } else {
          done = true;
        }
        break;
      default:
        if (!is_digit(*s)) {
          done = true;
          break;
        }
        if (value <= max_width) value = value * 10 + (*s - '0');
        bad |= value > max_width;
        fmt->push_back(*s++);
    }
  }
  // Two dots or too wide: the bare conversion.
  if (bad) {
    fmt->assign("%");
    if (*s != '\0') fmt->push_back(*s);
  }
  return s;
}

terminfo_scan terminfo_scan_string(const char* cap) {
  terminfo_scan a;
  std::string fmt;
  int level = -1;        // pushes less pops so far, less one
  int last_pushed = -1;  // N of a %pN the next %s or %l would take, else -1
  auto count_pop = [&] {
    if (level < 0 && a.implicit < 2) ++a.implicit;
  };
  for (const char* cp = cap; *cp != '\0'; ++cp) {
    if (*cp != '%') continue;
    cp = terminfo_scan_format(cp + 1, &fmt);
    switch (*cp) {
      case 'd':
      case 'o':
      case 'x':
      case 'X':
      case 'c':
        if (last_pushed <= 0) count_pop();
        --level;
        last_pushed = -1;
        break;
      case 'l':
      case 's':
        if (last_pushed > 0) {
          --level;
          a.text[last_pushed - 1] = true;
        }
        count_pop();
        break;
      case 'p':
        if (cp[1] == '\0') break;
        ++cp;
        if (is_digit(*cp)) {
          ++level;
          last_pushed = *cp - '0';
          if (last_pushed > a.highest) a.highest = last_pushed;
        }
        break;
      case 'P':
        if (cp[1] != '\0') ++cp;
        break;
      case 'g':
        ++level;
        if (cp[1] != '\0') ++cp;
        break;
      case '\'':
        ++level;
        last_pushed = -1;
        for (int i = 0; i < 2 && cp[1] != '\0'; ++i) ++cp;
        break;
      case '{':
        ++level;
        while (is_digit(cp[1])) ++cp;
        if (cp[1] != '\0') ++cp;
        break;
      case '!':
      case '~':
        count_pop();
        last_pushed = -1;
        break;
      default:
        if (!terminfo_binary_operator(*cp)) break;
        count_pop();
        --level;
        last_pushed = -1;
    }
    if (*cp == '\0') break;
  }
  return a;
}
