// The shell's life: start-up in its fixed order, the show-choose-run loop, shutdown.
#include "shell/main_loop.h"

#include <cstdlib>
#include <cstring>

#include "menu/menu_file.h"
#include "platform/console.h"
#include "platform/exit_signal.h"
#include "screen/banner.h"
#include "screen/choose.h"
#include "screen/menu_box.h"
#include "screen/random.h"
#include "shell/fatal.h"
#include "shell/runner.h"
#include "shell/shell_state.h"
#include "shell/signals.h"
#include "shell/startup.h"
#include "shell/usage.h"
#include "term/terminal.h"

namespace {

unsigned char* allocate_or_die(size_t size) {
  auto* p = static_cast<unsigned char*>(std::malloc(size));
  if (!p) fatal_exit("not enough memory");
  return p;
}

}  // namespace

menu_item* load_menu_file(const char* name) {
  int rc = menu_file_load(name, &shell.menu);
  if (rc == menu_not_found) fatal_exit2(menu_load_error(rc), name);
  if (rc != menu_loaded) fatal_exit(menu_load_error(rc));
  shell.foreground = shell.menu.foreground;
  shell.background = shell.menu.background;
  return shell.menu.first;
}

int shell_main(int argc, char** argv) {
  if (print_usage_if_asked(argc, argv)) return 0;
  install_signal_handlers();
  const char* name = parse_command_line(argc, argv);
  make_exchange_file();
  seed_random();
  menu_item* first = load_menu_file(name);
  settle_colours();
  shell.work_buffer = allocate_or_die(work_buffer_size);
  check_exit_signal();

  // Only now, with the menu loaded, is the terminal taken over: start-up messages stay clean.
  std::string error;
  if (terminal_open(&error) != 0) {
    error = "vurudoza: " + error + "\n";
    fatal_exit(error.c_str());
  }
  main_loop(first);
  shutdown_shell();
  return 0;
}

void main_loop(menu_item* first) {
  for (;;) {
    clear_screen(shell.normal_attr);
    draw_banner(shell.work_buffer, shell.normal_attr);
    draw_menu_box(shell.normal_attr, menu_title, shell.menu.item_count);
    place_items(first, 5, 50);
    menu_item* chosen = choose_item(first);
    if (!chosen || chosen->id == 0) return;
    clear_screen(shell.normal_attr);
    set_cursor(0, 0);
    shell.chain_flag = 0;
    run_item(chosen);
  }
}

void shutdown_shell() {
  remove_exchange_file();
  set_cursor(0, 0);
  clear_screen(7);
  console_flush();
  console_close();
}
