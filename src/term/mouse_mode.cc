// Which terminals get click reports, and the strings that turn them on and off.
#include "term/mouse_mode.h"

#include <unistd.h>

#include <cstring>

namespace {

// Terminals that report clicks as xterm does, whatever their terminfo entry says.
constexpr const char* reporting_families[] = {"xterm", "screen", "tmux", "rxvt"};

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int mouse_supported(const char* term, bool terminfo_mouse) {
  if (!term || !*term || starts_with(term, "linux")) return 0;
  if (terminfo_mouse) return 1;
  for (const char* family : reporting_families)
    if (starts_with(term, family)) return 1;
  return 0;
}

void mouse_open(mouse_state* m, bool supported) {
  *m = mouse_state{};
  m->supported = supported;
}

void mouse_put_on(mouse_state* m, std::string* out) {
  if (!m->supported || !m->wanted || m->on) return;
  *out += mouse_on_text;
  m->on = true;
}

int mouse_put_off(mouse_state* m, std::string* out, bool always) {
  int was = m->on;
  if (m->on || (always && m->supported && m->wanted)) *out += mouse_off_text;
  m->on = false;
  return was;
}

void mouse_off_now(const mouse_state& m, int fd) {
  if (!m.supported || !m.wanted) return;
  ssize_t ignored = write(fd, mouse_off_text, sizeof mouse_off_text - 1);
  (void)ignored;
}
