// The terminal lent to a child and taken back: the foreground group, file flags, modes.
#include "term/lending.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "platform/process_group.h"
#include "term/mouse_mode.h"

namespace {

// Gives the foreground back to our process group; nothing when fd is not our controlling
// terminal or the group holding it has a live member.
void foreground_take_back(int fd) {
  pid_t ours = getpgrp();
  pid_t holder = tcgetpgrp(fd);
  if (holder <= 0 || holder == ours || process_group_live(holder)) return;
  sigset_t ttou, was;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &was);  // a background group may set it only with SIGTTOU held
  tcsetpgrp(fd, ours);
  sigprocmask(SIG_SETMASK, &was, nullptr);
}

}  // namespace

void lend_open(lend_state* h, int in_fd, int out_fd, const term_caps& caps) {
  *h = lend_state{};
  h->in_flags = fcntl(in_fd, F_GETFL);
  h->out_flags = fcntl(out_fd, F_GETFL);
  put_cap(&h->child_reset, caps.rmcup);
  put_cap(&h->child_reset, caps.cnorm);
  h->child_reset += mouse_reset_for(caps);
}

bool lend_screen_changed(const lend_state& h, const console_state& c) {
  return !(h.reclaimed_valid && c.row == h.reclaimed_row && c.col == h.reclaimed_col &&
           std::equal(c.cells, c.cells + screen_cells, h.reclaimed));
}

void lend_take_back(lend_state* h, int in_fd, int out_fd, const console_state& c) {
  foreground_take_back(in_fd);
  // Standard input and output may be separate opens of the terminal, each with its own flags.
  if (h->in_flags >= 0) fcntl(in_fd, F_SETFL, h->in_flags);
  if (h->out_flags >= 0) fcntl(out_fd, F_SETFL, h->out_flags);
  std::copy(c.cells, c.cells + screen_cells, h->reclaimed);
  h->reclaimed_row = c.row;
  h->reclaimed_col = c.col;
  h->reclaimed_valid = true;
  h->child_modes = true;
}

void lend_put_drawing(lend_state* h, std::string* out) {
  h->reclaimed_valid = false;
  if (h->child_modes) *out += h->child_reset;
  h->child_modes = false;
}
