// One run of the shell on one terminal description, judged on its exit and its bytes.
#include "dialect_run.h"

#include <vector>

#include "shell_session.h"

namespace {

bool fail(dialect_run* r, const std::string& why) {
  r->verdict = dialect_failed;
  r->why = why;
  return false;
}

// Every byte of the output is one the entry lists (nothing at all for a refused terminal).
bool bytes_listed(dialect_run* r) {
  // An empty list makes a refused terminal the strictest case: only printable text, carriage
  // return, line feed and bytes from 0x80 up then pass.
  listed_strings none;
  std::string bad = unlisted_bytes(r->verdict == dialect_refused ? none : r->listed, r->s.output);
  return bad.empty() || fail(r, "unlisted " + bad);
}

}  // namespace

void dialect_start(dialect_run* r, const std::string& dir, const std::string& term,
                   const std::string& lang, const std::vector<std::string>& options) {
  r->term = term;
  r->described = listed_strings_load(term.c_str(), 25, 80, &r->listed) == 1;
  std::vector<std::string> args = options;
  args.push_back("menu.asc");
  pty_options o = shell_options(dir, args);
  o.env.push_back("TERM=" + term);
  o.env.push_back("LANG=" + lang);
  if (pty_start(&r->s, o) != 0) {
    fail(r, "no pseudo-terminal");
    return;
  }
  bool up = pty_wait_until(&r->s, [&] {
    return r->s.pid < 0 || r->s.output.find(dialect_last_label) != std::string::npos;
  });
  // The wait also ends when the session is over, and the label may have been seen by then, so a
  // pid still held is what tells a waiting menu from an ended shell.
  if (up && r->s.pid >= 0) {
    r->verdict = dialect_menu_up;
    return;
  }
  if (!pty_wait_exit(&r->s)) {
    fail(r, "neither a menu nor an end");
    return;
  }
  std::string refusal = "vurudoza: the terminal (TERM=" + term + ")";
  if (pty_exit_code(&r->s) != 1 || r->s.output.find(refusal) == std::string::npos) {
    fail(r, "ended with status " + std::to_string(r->s.wait_status) +
                " before the menu: " + escaped_bytes(r->s.output.substr(0, 120)));
    return;
  }
  // Set before bytes_listed, which reads the verdict to choose its list.
  r->verdict = dialect_refused;
  // The search starts on the refusal's own closing parenthesis, so one inside the terminal's name
  // cannot be taken for it. With TERM=dumb at offset 0 the refusal is 34 bytes long, the
  // parenthesis is at 33, and the reason starts at 35, past the space.
  size_t reason = r->s.output.find(')', r->s.output.find(refusal) + refusal.size() - 1) + 2;
  r->why = r->s.output.substr(reason, r->s.output.find_first_of("\r\n", reason) - reason);
  if (!pty_same_modes(r->s.start_modes, r->s.end_modes)) fail(r, "modes changed");
  bytes_listed(r);
}

void dialect_leave(dialect_run* r) {
  if (r->verdict != dialect_menu_up) return;
  pty_send(&r->s, "\x1b");
  if (!pty_wait_exit(&r->s)) {
    fail(r, "one Escape did not end it");
    return;
  }
  if (pty_exit_code(&r->s) != 0) {
    fail(r, "ended with status " + std::to_string(r->s.wait_status));
    return;
  }
  if (!pty_same_modes(r->s.start_modes, r->s.end_modes)) {
    fail(r, "modes changed");
    return;
  }
  // Provisional: bytes_listed can still turn it into dialect_failed.
  r->verdict = dialect_left;
  // Without a description the list is empty, and each sequence of the built-in description would
  // count as unlisted.
  if (r->described) bytes_listed(r);
}

const char* dialect_verdict_name(int verdict) {
  switch (verdict) {
    case dialect_refused:
      return "refused";
    case dialect_menu_up:
      return "menu";
    case dialect_left:
      return "left";
  }
  return "FAILED";
}
