// Which terminals get click reports, and the strings that turn them on and off.
#include "term/mouse_mode.h"

#include "term/caps_output.h"

#include <cstring>

namespace {

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool set(const char* value) {
  return value && *value;
}

}  // namespace

int mouse_supported(const char* term, bool terminfo_mouse, const char* sty, const char* tmux) {
  if (!set(term) || !terminfo_mouse || starts_with(term, "linux")) return 0;
  // GNU screen keeps an Escape until the next key while reports are on, so one Escape would
  // not leave. Its windows have STY; a screen TERM without it may still be screen (through ssh
  // say), unless tmux, which has such TERMs too, says it is there.
  if (set(sty)) return 0;
  if (starts_with(term, "screen") && !set(tmux)) return 0;
  return 1;
}

std::string mouse_reset_for(const term_caps& caps) {
  if (!caps.mouse) return {};
  std::string s;
  put_cap(&s, caps.mouse_xm_off);
  return s + mouse_modes_off_text;
}

void mouse_open(mouse_state* m, bool supported, const std::string& reset) {
  *m = mouse_state{};
  m->supported = supported;
  m->reset = reset;
}

void mouse_put_on(mouse_state* m, std::string* out) {
  if (!m->supported || !m->wanted || m->on) return;
  *out += mouse_on_text;
  m->on = true;
}

int mouse_put_off(mouse_state* m, std::string* out, bool always) {
  int was = m->on;
  if (always && !m->reset.empty())
    *out += m->reset;
  else if (m->on)
    *out += mouse_off_text;
  m->on = false;
  return was;
}
