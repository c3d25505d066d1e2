// The shell's life: start-up in its fixed order, the show-choose-run loop, shutdown.
#include "shell/main_loop.h"

#include <unistd.h>

#include <string>

#include "chain/runner.h"
#include "platform/console.h"
#include "platform/exit_signal.h"
#include "platform/spawn.h"
#include "screen/banner.h"
#include "screen/choose.h"
#include "screen/menu_box.h"
#include "screen/notice.h"
#include "shell/ending_signals.h"
#include "shell/exchange_file.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/usage.h"
#include "term/terminal.h"

namespace {

// Removes the exchange file and leaves a clean light-grey screen.
void shutdown_shell() {
  remove_exchange_file();
  console_leave();
}

}  // namespace

int shell_main(int argc, char** argv) {
  install_out_of_memory_handler();
  if (print_usage_if_asked(argc, argv)) return 0;
  shell_state_reset();
  install_signal_handlers();
  menu_item* first = shell_start(argc, argv);
  check_exit_signal();

  // Only now, with the menu loaded, is the terminal taken over: start-up messages stay clean.
  std::string error;
  if (terminal_open_fds(STDIN_FILENO, STDOUT_FILENO, &error) != 0) {
    error = "vurudoza: " + error + "\n";
    fatal_exit(error.c_str());
  }
  terminal_use_mouse(shell.mouse);
  // A login shell (its name begins with -, as login, su -l and sshd start it) is the session:
  // there is no shell above it to give the terminal to, so Ctrl+Z stops nothing.
  terminal_allow_suspend(!(argc > 0 && argv[0] && argv[0][0] == '-'));
  main_loop(first);
  shutdown_shell();
  return 0;
}

int run_choice(menu_item* chosen, int64_t (*clock_us)(), std::string* notice) {
  // A new record for every choice: the chain flag and where programs were found start afresh,
  // and a Ctrl+C typed on the way back to the menu is no interrupt of this choice.
  forget_typed_interrupt();
  chain_choice choice;
  choice.exchange_path = shell.exchange_path;
  choice.clock_us = clock_us;
  if (trace_sink_on(&shell.trace)) choice.trace = &shell.trace;
  int status = run_item(&choice, chosen);
  if (status == run_no_words) fatal_exit("wierd error - execit");
  if (notice) *notice = choice.notice;
  return status;
}

namespace {

// A trace that failed, told once: "" when there is nothing (more) to tell.
std::string take_trace_failure() {
  if (shell.trace.reported) return "";
  std::string failure = trace_sink_failure(shell.trace);
  if (!failure.empty()) shell.trace.reported = true;
  return failure;
}

}  // namespace

void main_loop(menu_item* first, int64_t (*clock_us)()) {
  bool ring = false;
  std::string notice = take_trace_failure();
  // The picture dissolves in at the first showing; when the menu comes back after a choice it
  // is drawn in one pass, so the labels are there as soon as the program has ended.
  bool first_showing = true;
  for (;;) {
    clear_screen(shell.normal_attr);
    // One bell as the menu comes back after a program that could not be started, or a choice
    // stopped because its program kept failing at once: without it, either would look exactly
    // like a program that ran.
    if (ring) beep();
    draw_banner(shell.work_buffer, shell.normal_attr, first_showing);
    first_showing = false;
    draw_menu_box(shell.normal_attr, menu_title, shell.menu.item_count);
    place_items(first, 5, 50, shell.normal_attr);
    if (!notice.empty()) draw_notice(notice.c_str(), shell.normal_attr);
    menu_item* chosen =
        choose_item(first, shell.normal_attr, shell.highlight_attr, !notice.empty());
    if (!chosen || chosen->id == 0) return;
    clear_screen(shell.normal_attr);
    set_cursor(0, 0);
    int status = run_choice(chosen, clock_us, &notice);
    // Why the program kept failing is usually the last thing it wrote: it stays until a key.
    if (status == run_stopped) console_hold(stopped_hold_text);
    ring = status == run_not_started || status == run_stopped;
    if (notice.empty()) notice = take_trace_failure();
  }
}
