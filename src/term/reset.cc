// Reads the string that leaves the alternate screen from terminfo, or uses the VT one.
#include "term/reset.h"

#include <curses.h>
#include <term.h>

namespace {

// xterm's "use the normal screen buffer", understood by every terminal that has a second one.
constexpr char vt_leave_alternate[] = "\x1b[?1049l";

}  // namespace

std::string leave_alternate_screen(bool from_terminfo) {
  if (!from_terminfo) return vt_leave_alternate;
  const char* s = tigetstr("rmcup");
  // tigetstr gives -1 for a name it does not know and nullptr for a string this terminal lacks.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return s;
}
