// The short usage text and the version.
#include "shell/usage.h"

#include <cstdio>
#include <cstring>

namespace {

// The adjacent literals join into one string, so each line needs its own \n. It goes out through
// fputs, not as a printf format, so a % added here would print as it stands.
const char usage_text[] =
    "usage: vurudoza [-F<n>] [-B<n>] [-M] [MENUFILE]\n"
    "       vurudoza --help | --version\n"
    "  -F<n>     text colour 0-15        -B<n>  background colour 0-7\n"
    "  -M        no mouse at the menu (so does VURUDOZA_MOUSE=0)\n"
    "  MENUFILE  the menu file, looked for as named and along PATH\n"
    "            (default vurudoza.asc)\n"
    "Every other word beginning with - is read as an option too.\n"
    "keys: arrows, Tab, Shift+Tab, Space, Home, End move the bar; a letter jumps\n"
    "      to the next label starting with it; Enter runs the item; Escape leaves;\n"
    "      Ctrl+Z suspends (never in a login shell)\n"
    "mouse: a click on a label moves the bar there, a click on the bar runs it;\n"
    "      the wheel moves the bar\n"
    "menu file: an id, a quoted label and a command a line; # begins a comment;\n"
    "      SET COLOR HIGHLITE <text> <background> sets the bar's colours\n"
    "exit status: 0 when left with Escape or an id-0 item, 1 on a fatal error\n"
    "See vurudoza(1), vurudoza-menu(5) and vurudoza-chain(7).\n";

}  // namespace

int print_usage_if_asked(int argc, char** argv) {
  // The first word without a leading - ends the scan, and so does an empty one: "-M menu.asc
  // --help" returns 0.
  for (int i = 1; i < argc && argv[i][0] == '-'; ++i) {
    // Whole words are compared in order, so "--version --help" prints just the version, and
    // "--helpme" is passed over.
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage_text, stdout);
      return 1;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      // %s needs VZ_VERSION to be a C string.
      std::printf("vurudoza %s\n", VZ_VERSION);
      return 1;
    }
  }
  return 0;
}
