// The %-language of parameterised terminfo strings: a stack machine that writes the result,
// following tiparm's reading of odd strings, so that the bytes are always its bytes.
#include "terminfo/terminfo_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "terminfo/terminfo_scan.h"

namespace {

constexpr int stack_size = 20;  // tiparm's: a push beyond it is dropped
constexpr char empty_text[] = "";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

struct entry {
  bool is_text = false;
  int number = 0;
  const char* text = empty_text;
};

// The running string's state.
struct machine {
  entry stack[stack_size];
  int depth = 0;
  int params[terminfo_param_count] = {};
  const char* texts[terminfo_param_count] = {};  // non-null for the text parameters
  int dynamic[26] = {};                          // %Pa..%Pz: each call starts from zeros
  int* statics = nullptr;
  std::string* out = nullptr;
  std::string fmt;  // the printf format of the escape at hand
};

void push_number(machine* m, int n) {
  if (m->depth < stack_size) m->stack[m->depth++] = {false, n, empty_text};
}

void push_param(machine* m, int i) {
  if (m->texts[i] == nullptr) {
    push_number(m, m->params[i]);
  } else if (m->depth < stack_size) {
    m->stack[m->depth++] = {true, 0, m->texts[i]};
  }
}

// A text popped where a number is wanted is 0, and the other way round "".
int pop_number(machine* m) {
  if (m->depth == 0) return 0;
  const entry& e = m->stack[--m->depth];
  return e.is_text ? 0 : e.number;
}

// tiparm writes outside its stack for a text popped from an empty one; here it is "" and
// the stack stays empty, as for a number.
const char* pop_text(machine* m) {
  if (m->depth == 0) return empty_text;
  const entry& e = m->stack[--m->depth];
  return e.is_text ? e.text : empty_text;
}

// Sums and products wrap, as the C arithmetic tiparm does in practice.
int wrap(int64_t n) {
  return static_cast<int>(static_cast<uint32_t>(n));
}

template <typename T>
void put_printf(machine* m, T value) {
  char small[64];
  int n = std::snprintf(small, sizeof small, m->fmt.c_str(), value);
  if (n < 0) return;
  if (n < static_cast<int>(sizeof small)) {
    m->out->append(small, static_cast<size_t>(n));
    return;
  }
  size_t at = m->out->size();
  m->out->resize(at + static_cast<size_t>(n) + 1);
  std::snprintf(m->out->data() + at, static_cast<size_t>(n) + 1, m->fmt.c_str(), value);
  m->out->resize(at + static_cast<size_t>(n));
}

// A %c of 0 sends 0200, which most terminals take as a NUL that does not end the string.
void put_char(machine* m, int c) {
  m->out->push_back(static_cast<char>(c == 0 ? 0200 : c));
}

int* variable(machine* m, char name) {
  if (name >= 'A' && name <= 'Z') return &m->statics[name - 'A'];
  if (name >= 'a' && name <= 'z') return &m->dynamic[name - 'a'];
  return nullptr;
}

// Skips a branch not taken: from just past %t to its %e (else_too) or to its %;, minding
// nested %?. Returns where it stopped: the 'e' or ';', or the string's end.
const char* skip_branch(const char* cp, bool else_too) {
  int level = 0;
  while (*cp != '\0') {
    if (*cp == '%') {
      ++cp;
      if (*cp == '?') {
        ++level;
      } else if (*cp == ';') {
        if (level == 0) break;
        --level;
      } else if (*cp == 'e' && else_too && level == 0) {
        break;
      }
    }
    if (*cp != '\0') ++cp;
  }
  return cp;
}

// tiparm gives 0 for a division by zero, and traps on INT_MIN / -1, which wraps here.
int apply(char op, int x, int y) {
  switch (op) {
    case '+':
      return wrap(int64_t{x} + y);
    case '-':
      return wrap(int64_t{x} - y);
    case '*':
      return wrap(int64_t{x} * y);
    case '/':
      return y == 0 ? 0 : wrap(int64_t{x} / y);
    case 'm':
      return y == 0 ? 0 : static_cast<int>(int64_t{x} % y);
    case 'A':
      return x && y;
    case 'O':
      return x || y;
    case '&':
      return x & y;
    case '|':
      return x | y;
    case '^':
      return x ^ y;
    case '=':
      return x == y;
    case '<':
      return x < y;
  }
  return x > y;
}

void binary(machine* m, char op) {
  int y = pop_number(m);
  int x = pop_number(m);
  push_number(m, apply(op, x, y));
}

// Runs one escape whose operator is at cp. Returns the last character it used, which is the
// string's end when the escape runs into it.
const char* step(machine* m, const char* cp, bool termcap, bool* incremented) {
  switch (*cp) {
    case '%':
      m->out->push_back('%');
      break;
    case 'd':
      put_printf(m, pop_number(m));
      break;
    case 'o':
    case 'x':
    case 'X':
      put_printf(m, static_cast<unsigned>(pop_number(m)));
      break;
    case 'c':
      put_char(m, pop_number(m));
      break;
    case 's':
      put_printf(m, pop_text(m));
      break;
    case 'l':
      push_number(m, static_cast<int>(std::strlen(pop_text(m))));
      break;
    case 'p':
      if (cp[1] == '\0') break;
      ++cp;
      if (*cp >= '1' && *cp <= '9') push_param(m, *cp - '1');
      break;
    case 'P':
      if (cp[1] == '\0') break;
      if (int* v = variable(m, *++cp)) *v = pop_number(m);
      break;
    case 'g':
      if (cp[1] == '\0') break;
      if (int* v = variable(m, *++cp)) push_number(m, *v);
      break;
    case '\'':
      // The character after the quote, and one more taken as the closing quote.
      if (cp[1] == '\0') {
        push_number(m, 0);
        return cp + 1;
      }
      push_number(m, static_cast<unsigned char>(*++cp));
      if (cp[1] != '\0') ++cp;
      break;
    case '{': {
      uint32_t n = 0;
      while (is_digit(cp[1])) n = n * 10 + static_cast<uint32_t>(*++cp - '0');
      push_number(m, static_cast<int>(n));
      // One character after the digits is taken as the closing brace, whatever it is.
      if (cp[1] != '\0') ++cp;
      break;
    }
    case '!':
      push_number(m, !pop_number(m));
      break;
    case '~':
      push_number(m, ~pop_number(m));
      break;
    case 'i':
      // Once per string, and only for numbers; a termcap-style string has its parameters on
      // the stack already, so tiparm adds there too, at the stack's first two places.
      if (*incremented) break;
      *incremented = true;
      for (int i = 0; i < 2; ++i) {
        if (m->texts[i] != nullptr) continue;
        m->params[i] = wrap(int64_t{m->params[i]} + 1);
        if (termcap) m->stack[i].number = m->params[i];
      }
      break;
    case 't':
      if (pop_number(m) == 0) return skip_branch(cp + 1, true);
      break;
    case 'e':
      return skip_branch(cp + 1, false);
    default:
      if (terminfo_binary_operator(*cp)) binary(m, *cp);
  }
  return cp;
}

}  // namespace

int terminfo_format(std::string* out, const char* cap, const terminfo_param* params, int count,
                    terminfo_statics* statics) {
  if (cap == nullptr) return -1;
  terminfo_scan a = terminfo_scan_string(cap);
  machine m;
  terminfo_statics scratch;
  m.statics = statics != nullptr ? statics->value : scratch.value;
  m.out = out;
  // tiparm reads only the parameters the string names; the others are 0 (%i shows them).
  int used = a.highest > a.implicit ? a.highest : a.implicit;
  for (int i = 0; i < terminfo_param_count; ++i) {
    const terminfo_param* p = i < count && i < used ? &params[i] : nullptr;
    if (a.text[i]) {
      m.texts[i] = p != nullptr && p->text != nullptr ? p->text : empty_text;
    } else if (p != nullptr) {
      m.params[i] = p->number;
    }
  }
  // A string without %p takes its parameters from the stack: the first on top.
  bool termcap = a.highest == 0;
  if (termcap) {
    for (int i = a.implicit - 1; i >= 0; --i) push_param(&m, i);
  }
  size_t start = out->size();
  bool incremented = false;
  for (const char* cp = cap; *cp != '\0'; ++cp) {
    if (*cp != '%') {
      out->push_back(*cp);
      continue;
    }
    cp = step(&m, terminfo_scan_format(cp + 1, &m.fmt), termcap, &incremented);
    if (*cp == '\0') break;
  }
  // The caller of tiparm sees a C string: a NUL that %c wrote ends it.
  size_t nul = out->find('\0', start);
  if (nul != std::string::npos) out->resize(nul);
  return 0;
}

int terminfo_format(std::string* out, const char* cap, std::initializer_list<int> numbers,
                    terminfo_statics* statics) {
  terminfo_param params[terminfo_param_count];
  int count = 0;
  for (int n : numbers) {
    if (count == terminfo_param_count) break;
    params[count++].number = n;
  }
  return terminfo_format(out, cap, params, count, statics);
}
