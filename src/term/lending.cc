// The terminal lent to a child and taken back: file flags, modes, the screen it left.
#include "term/lending.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kcmp.h>
#include <sys/syscall.h>
#endif

#include "term/caps_output.h"
#include "term/mouse_mode.h"

void lend_open(lend_state* h, int in_fd, int out_fd, const term_caps& caps) {
  *h = lend_state{};
  h->in_flags = fcntl(in_fd, F_GETFL);
  h->out_flags = fcntl(out_fd, F_GETFL);
  put_cap(&h->child_reset, caps.rmcup);
  put_cap(&h->child_reset, caps.cnorm);
  h->child_reset += mouse_reset_for(caps);
}

bool lend_screen_changed(const lend_state& h, const console_state& c) {
  return !(h.reclaimed_valid && c.changes == h.reclaimed_changes);
}

namespace {

// Whether two descriptors are one open file (a dup of the other, as a shell's 0 and 1 on its
// terminal usually are): their file flags are then one. Where the kernel will not tell, two.
int same_open(int a, int b) {
  if (a == b) return 1;
#ifdef SYS_kcmp
  pid_t self = getpid();
  return syscall(SYS_kcmp, self, self, KCMP_FILE, a, b) == 0;
#else
  return 0;
#endif
}

}  // namespace

void lend_take_back(lend_state* h, int in_fd, int out_fd, const console_state& c) {
  // Standard input and output may be separate opens of the terminal, each with its own flags;
  // one open shares them, and is set once. Asked at the first child, not at every start.
  if (h->one_open < 0) h->one_open = same_open(in_fd, out_fd);
  if (h->in_flags >= 0) fcntl(in_fd, F_SETFL, h->in_flags);
  if (h->out_flags >= 0 && !h->one_open) fcntl(out_fd, F_SETFL, h->out_flags);
  h->reclaimed_changes = c.changes;
  h->reclaimed_valid = true;
  h->child_modes = true;
}

void lend_put_drawing(lend_state* h, std::string* out) {
  h->reclaimed_valid = false;
  if (h->child_modes) *out += h->child_reset;
  h->child_modes = false;
}
