// The %-language of parameterised strings, case by case with the bytes written out, and over
// generated strings, each held against the terminfo library's tiparm.
#include "terminfo/terminfo_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Last: term.h defines a macro for every capability's long name.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

std::string shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    out += c < 32 || c > 126 || c == '\\' ? octal : std::string(1, static_cast<char>(c));
  }
  return out;
}

// tiparm keeps its static variables in the current terminal: a terminal of the test's own
// starts them at zero, as terminfo_statics{} does, and the test's calls keep them in step.
struct own_terminal {
  TERMINAL* saved = nullptr;
  own_terminal() {
    saved = set_curterm(nullptr);
    int err = 0;
    setupterm("vt100", -1, &err);
  }
  ~own_terminal() {
    if (cur_term != nullptr) del_curterm(cur_term);
    set_curterm(saved);
  }
};

std::string ours_of(const char* cap, const std::vector<int>& numbers,
                    terminfo_statics* statics = nullptr) {
  std::vector<terminfo_param> params;
  for (int n : numbers) params.push_back({n, nullptr});
  std::string out;
  EXPECT_EQ(0, terminfo_format(&out, cap, params.data(), static_cast<int>(params.size()), statics));
  return out;
}

std::string library_of(const char* cap, const std::vector<int>& numbers) {
  int p[terminfo_param_count] = {};
  for (size_t i = 0; i < numbers.size() && i < terminfo_param_count; ++i) p[i] = numbers[i];
  const char* s = tiparm(cap, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  return s ? s : "(null)";
}

// Where tiparm is not sane the case says so, and only the bytes written here are checked.
enum library_says { same, crashes, writes_outside_its_stack };

struct format_case {
  const char* cap;
  std::vector<int> numbers;
  const char* want;
  library_says library = same;
};

void check_cases(const std::vector<format_case>& cases) {
  own_terminal terminal;
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.cap);
    EXPECT_EQ(shown(c.want), shown(ours_of(c.cap, c.numbers)));
    if (c.library == same) {
      EXPECT_EQ(shown(c.want), shown(library_of(c.cap, c.numbers)));
    }
  }
}

TEST(TerminfoFormat, PrintsParametersInEachConversionAndFlag) {
  check_cases({
      {"\x1b[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
      {"%p1%d|%p1%o|%p1%x|%p1%X", {255}, "255|377|ff|FF"},
      {"%p1%x|%p1%o", {-1}, "ffffffff|37777777777"},
      {"%p1%d", {INT32_MIN}, "-2147483648"},
      {"%p1%2d|%p1%03d|%p1%.3d|%p1%5.3d", {7}, " 7|007|007|  007"},
      {"%p1%:-3d|%p1%:-05d|", {7}, "7  |7    |"},
      {"%p1%#x|%p1%#o|%p1%# x|%p1% d", {8}, "0x8|010|0x8| 8"},
      {"%p1%05d", {-5}, "-0005"},
      {"%p1%.0d|%p1%1.0d|", {0}, "| |"},
      // '-' and '+' without ':' are subtraction and addition; '+' is no flag even after ':'.
      {"%p1%-5d|", {5}, "5d|"},
      {"%p1%:+d", {5}, "d"},
      // Width and precision up to 10000; beyond, or a second '.', drops every flag.
      {"%p1%10001d|%p1%.10001d|%p1%.2.3d|%p1%99999:-x", {5}, "5|5|5|5"},
      // %c writes the byte, ignoring width; 0 is sent as 0200, and a NUL from 256 ends the
      // string as it ends tiparm's C string.
      {"%p1%c%p2%3c|%p3%c", {65, 321, 0}, "AA|\200"},
      {"%p1%c", {-1}, "\377"},
      {"a%p1%cb", {256}, "a"},
      {"%%|%5%|%:%", {}, "%|%|%"},
      // Padding is the caller's business.
      {"\x1b[K$<5>%p1%d$<2*/>", {3}, "\x1b[K$<5>3$<2*/>"},
  });
}

TEST(TerminfoFormat, ComputesOnTheStack) {
  check_cases({
      {"%p1%p2%+%d|%p1%p2%-%d|%p1%p2%*%d", {7, 3}, "10|4|21"},
      {"%p1%p2%/%d|%p1%p2%m%d", {-7, 2}, "-3|-1"},
      // Division by zero gives 0; INT_MIN / -1 traps in tiparm and wraps here.
      {"%p1%p2%/%d|%p1%p2%m%d", {7, 0}, "0|0"},
      {"%p1%p2%/%d|%p1%p2%m%d", {INT32_MIN, -1}, "-2147483648|0", crashes},
      {"%p1%p2%*%d|%p1%p2%+%d", {65536, INT32_MAX}, "-65536|-2147418113"},
      {"%p1%p2%&%d|%p1%p2%|%d|%p1%p2%^%d", {6, 3}, "2|7|5"},
      {"%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d", {1, 2}, "010"},
      {"%p1%p2%A%d%p1%p2%O%d%p2%!%d%p1%~%d", {0, 5}, "010-1"},
      {"%'a'%d|%'\351'%d|%'%'%c", {}, "97|233|%"},
      {"%{0}%d|%{42}%d|%{}%d|%{99999999999}%d", {}, "0|42|0|1215752191"},
      // One character after a constant's digits or quoted character closes it, whatever it is.
      {"%{12x}%d|%{-5}%d|%'ab'%d", {}, "}12|5}0|'97"},
      // A pop from an empty stack is 0; a push past 20 is dropped.
      {"%d%p1%+%d", {4}, "04"},
      {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}%{19}"
       "%{20}%{21}%d%d",
       {},
       "2019"},
      // An escape the language lacks does nothing; one cut off by the end neither.
      {"a%zb%Qc%pad%p0%de", {9}, "abcd0e"},
      {"x%", {}, "x"},
      {"x%p", {}, "x"},
      {"x%'", {}, "x"},
      {"x%{12", {}, "x"},
  });
}

TEST(TerminfoFormat, TakesOneBranchOfEachConditional) {
  const char* chain = "%?%p1%t1%e%p2%t2%e%p3%t3%e4%;";
  const char* nested = "%?%p1%t%?%p2%tA%eB%;X%eC%;Y";
  check_cases({
      {chain, {5, 5, 5}, "1"},
      {chain, {0, 5, 5}, "2"},
      {chain, {0, 0, 5}, "3"},
      {chain, {0, 0, 0}, "4"},
      {nested, {1, 1}, "AXY"},
      {nested, {1, 0}, "BXY"},
      {nested, {0, 1}, "CY"},
      // A skipped branch ignores a %; that belongs to a conditional inside it.
      {"%?%p1%t%?%p2%tA%;B%eC%;D", {0, 1}, "CD"},
      {"%?%p1%{3}%>%tbig%esmall%;", {5}, "big"},
      // A later %e ends a taken branch as a %; would not.
      {"%?%p1%tA%eB%eC%;", {1}, "A"},
      {"%?%p1%tA%eB%eC%;", {0}, "B"},
      // Unclosed or stray parts: a false %t skips to the end, %e alone skips to %; and %? and
      // %; alone do nothing.
      {"%?%p1%tyes", {0}, ""},
      {"%?%p1%tyes%eno", {0}, "no"},
      {"a%eb%;c", {}, "ac"},
      {"a%;b%?c", {}, "abc"},
      {"%p1%tA%eB%;C", {0}, "BC"},
  });
}

TEST(TerminfoFormat, TermcapStylePopsItsParametersAndIncrementsThemInPlace) {
  check_cases({
      // Without %p the first two parameters start on the stack, the first on top.
      {"%d;%d", {3, 4}, "3;4"},
      {"%d;%d;%d", {3, 4, 5}, "3;4;0"},
      {"%+%d", {10, 20}, "30"},
      {"%d%?%tX%eY%;", {10, 20}, "10Y"},
      {"%{9}%d%d%d", {10, 20}, "91020"},
      // %i adds one to the first two parameters once, in place on the stack's bottom two.
      {"%i%d;%d", {10, 20}, "21;11"},
      {"%i%i%d;%d", {10, 20}, "21;11"},
      {"%d;%i%d", {10, 20}, "10;11"},
      {"%'A'%i%d%d%d", {10, 20}, "652111"},
      {"%i%p1%d;%p2%d", {3, 4}, "4;5"},
      // A parameter the string never names is 0 for %i too.
      {"%'x'%i%X", {79}, "1"},
  });
}

TEST(TerminfoFormat, UsesTextParametersWhereTheStringPrintsThem) {
  const char* hello = "hello";
  const char* two = "xy";
  terminfo_param params[] = {{0, hello}, {7, two}, {3, nullptr}};
  static const struct {
    const char* cap;
    const char* want;
  } cases[] = {
      {"%p1%s|%p1%:-7s|%p1%7s|%p1%.2s", "hello|hello  |  hello|he"},
      {"%p1%l%d%p2%l%d", "52"},
      // A text popped as a number is 0, a number popped as text is "".
      {"%p1%d%p1%s", "0hello"},
      {"%p3%s|%{5}%s|", "||"},
      // %i leaves a text parameter alone.
      {"%p1%s%i%p2%s%p3%d", "helloxy3"},
      // A text parameter given none prints as "".
      {"%p4%s.", "."},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(0, terminfo_format(&out, c.cap, params, 3, nullptr));
    EXPECT_EQ(c.want, out) << c.cap;
  }
  own_terminal terminal;
  EXPECT_STREQ("hello|hello  |  hello|he", tiparm(cases[0].cap, hello));
  EXPECT_STREQ("52", tiparm(cases[1].cap, hello, two));
  EXPECT_STREQ("helloxy3", tiparm(cases[4].cap, hello, two, 3));
}

TEST(TerminfoFormat, StaticVariablesLastAndDynamicOnesDoNot) {
  own_terminal terminal;
  terminfo_statics statics;
  const struct {
    const char* cap;
    std::vector<int> numbers;
    const char* want;
  } steps[] = {
      {"%gA%d,%ga%d", {}, "0,0"},
      {"%p1%PA%p1%Pa%gA%d,%ga%d", {5}, "5,5"},
      {"%gA%d,%ga%d,%gZ%d", {}, "5,0,0"},
      {"%{7}%PZ%gZ%gA%+%d", {}, "12"},
      {"%gZ%d", {}, "7"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.cap);
    EXPECT_EQ(s.want, ours_of(s.cap, s.numbers, &statics));
    EXPECT_EQ(s.want, library_of(s.cap, s.numbers));
  }
  // A string cut short by a NUL still stores what it computes.
  EXPECT_EQ("a", ours_of("a%{256}%c%{3}%PB", {}, &statics));
  EXPECT_EQ(3, statics.value[1]);
  // Without a place for them they start at 0 and are forgotten after the call.
  EXPECT_EQ("4", ours_of("%{4}%PA%gA%d", {}, nullptr));
  EXPECT_EQ("0", ours_of("%gA%d", {}, nullptr));
}

TEST(TerminfoFormat, OddCallsAreRefusedOrFilledIn) {
  std::string out = "kept";
  EXPECT_EQ(-1, terminfo_format(&out, nullptr, {1}, nullptr));
  EXPECT_EQ("kept", out);
  // Parameters not given are 0; more than nine are ignored.
  EXPECT_EQ(0, terminfo_format(&out, "|%p1%d%p2%d%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, nullptr));
  EXPECT_EQ("kept|129", out);
  EXPECT_EQ("100", ours_of("%p1%d%p2%d%p3%d", {1}));
  // tiparm writes outside its stack when %s pops an empty one; here it is "" and no harm.
  EXPECT_EQ("77", ours_of("%p1%d%s%p1%d", {7}));
  // Widths of 10000 as often as the string asks are written in full.
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "%p1%10000d";
  EXPECT_EQ(50u * 10000, ours_of(wide.c_str(), {1}).size());
}

// Random strings from the language's pieces, well formed or not. Division and %m are left
// out (INT_MIN / -1 traps in tiparm), and so are %s and %l, which would make tiparm read the
// int parameters as pointers.
std::string random_anything(std::mt19937* rng) {
  auto pick = [&](std::initializer_list<const char*> from) {
    return std::string(from.begin()[(*rng)() % from.size()]);
  };
  auto flags = [&] {
    std::string f;
    for (unsigned n = (*rng)() % 4; n > 0; --n)
      f += pick({":", "-", ":-", "#", " ", "0", "5", "12", ".", ".3", "10000", "10001"});
    return f;
  };
  std::string s;
  for (unsigned n = 1 + (*rng)() % 24; n > 0; --n) {
    switch ((*rng)() % 12) {
      case 0:
        s += pick({"a", "0", "9", ";", "[", "?", " ", "\x1b", "\200", "\351"});
        break;
      case 1:
      case 2:
        s += "%" + flags() + pick({"d", "o", "x", "X", "c"});
        break;
      case 3:
      case 4:
        s += "%p" + pick({"1", "2", "3", "9", "0", "a", "%"});
        break;
      case 5:
        s += pick({"%P", "%g"}) + pick({"a", "A", "z", "Z", "1", "%"});
        break;
      case 6:
        s += "%'" + pick({"a", "'", "%", "\200"}) + pick({"'", "'", "x", ""});
        break;
      case 7:
        s += "%{" + pick({"0", "7", "42", "99999999999", "", "-3"}) + pick({"}", "}", "x", ""});
        break;
      case 8:
        s += "%" + pick({"+", "-", "*", "&", "|", "^", "=", "<", ">", "A", "O", "!", "~"});
        break;
      case 9:
        s += "%" + pick({"i", "?", "t", "e", ";", "?", "t", "e", ";"});
        break;
      case 10:
        s += "%" + pick({"z", "%", "Q", ""});
        break;
      case 11:
        s += "%" + pick({"?", "t", "e", ";"});
        break;
    }
  }
  return s;
}

TEST(TerminfoFormat, GeneratedStringsGiveTiparmsBytes) {
  own_terminal terminal;
  terminfo_statics statics;
  std::mt19937 rng(20240611);
  const int values[] = {0, 1, 2, 5, 24, 79, 80, 255, 256, -1, -2, 65, INT32_MAX, INT32_MIN};
  int differ = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string cap = random_anything(&rng);
    std::vector<int> numbers;
    for (int k = 0; k < terminfo_param_count; ++k) numbers.push_back(values[rng() % 14]);
    std::string ours = ours_of(cap.c_str(), numbers, &statics);
    std::string theirs = library_of(cap.c_str(), numbers);
    if (ours != theirs && ++differ <= 10)
      ADD_FAILURE() << shown(cap) << ": " << shown(ours) << ", tiparm " << shown(theirs);
  }
  EXPECT_EQ(0, differ);
}

// Well-formed strings that print parameters as text as well as numbers. tiparm takes each
// parameter as an int or a char* by its own reading of the string; every parameter is passed
// as a pointer to a text, and its number is the pointer's low 32 bits, which is what va_arg
// reads as an int from the same 8-byte slot on LP64 little-endian machines.
struct generator {
  std::mt19937 rng{7};
  unsigned below(unsigned n) { return rng() % n; }
  std::string pick(std::initializer_list<const char*> from) {
    return from.begin()[below(static_cast<unsigned>(from.size()))];
  }
  std::string expr(int depth) {
    switch (below(depth < 3 ? 9 : 5)) {
      case 0:
      case 1:
      case 2:
        return "%p" + std::to_string(1 + below(9));
      case 3:
        return pick({"%{0}", "%{1}", "%{5}", "%{100}", "%'a'", "%'Z'"});
      case 4:
        return pick({"%ga", "%gb", "%gA", "%gB"});
      case 5:
      case 6:
        return expr(depth + 1) + expr(depth + 1) +
               pick({"%+", "%-", "%*", "%&", "%|", "%^", "%=", "%<", "%>", "%A", "%O"});
      case 7:
        return expr(depth + 1) + pick({"%!", "%~", "%l"});
      default:
        return expr(depth + 1) + "%l";
    }
  }
  std::string flags() { return pick({"", "", "", ":-3", "5", ".1", ".2", "03", "#", "10001"}); }
  std::string statement(int depth) {
    switch (below(depth < 3 ? 9 : 7)) {
      case 0:
        return pick({"x", ";", "\x1b"});
      case 1:
      case 2:
        return expr(0) + "%" + flags() + pick({"d", "o", "x", "X"});
      case 3:
      case 4:
        return expr(0) + "%" + flags() + "s";
      case 5:
        return expr(0) + pick({"%Pa", "%Pb", "%PA", "%PB", "%c"});
      case 6:
        return "%i";
      default: {
        std::string s = "%?" + expr(0) + "%t" + statements(depth + 1);
        while (below(10) < 3) s += "%e" + expr(0) + "%t" + statements(depth + 1);
        if (below(2)) s += "%e" + statements(depth + 1);
        return s + "%;";
      }
    }
  }
  std::string statements(int depth) {
    std::string s;
    for (unsigned n = below(4); n > 0; --n) s += statement(depth);
    return s;
  }
};

TEST(TerminfoFormat, GeneratedStringsWithTextGiveTiparmsBytes) {
  if (sizeof(void*) != 8 || sizeof(long) != 8) GTEST_SKIP() << "needs an LP64 machine";
  own_terminal terminal;
  terminfo_statics statics;
  static const char* const texts[terminfo_param_count] = {"one", "two",    "three",  "",    "five5",
                                                          "6",   "seven7", "eight!", "nine"};
  terminfo_param params[terminfo_param_count];
  for (int i = 0; i < terminfo_param_count; ++i)
    params[i] = {static_cast<int>(reinterpret_cast<intptr_t>(texts[i])), texts[i]};
  generator g;
  int differ = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string cap;
    for (unsigned n = 1 + g.below(5); n > 0; --n) cap += g.statement(0);
    std::string ours;
    terminfo_format(&ours, cap.c_str(), params, terminfo_param_count, &statics);
    const char* theirs = tiparm(cap.c_str(), texts[0], texts[1], texts[2], texts[3], texts[4],
                                texts[5], texts[6], texts[7], texts[8]);
    if (ours != theirs && ++differ <= 10)
      ADD_FAILURE() << shown(cap) << ": " << shown(ours) << ", tiparm " << shown(theirs);
  }
  EXPECT_EQ(0, differ);
}

}  // namespace
