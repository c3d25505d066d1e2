// Start-up: options, exchange file, colours, and all of it in order before the terminal is taken.
#include "shell/startup.h"

#include <unistd.h>

#include <cstring>

#include "menu/menu_file.h"
#include "menu/text.h"
#include "platform/dos.h"
#include "platform/trusted_dir.h"
#include "screen/banner.h"
#include "screen/menu_colours.h"
#include "screen/random.h"
#include "shell/exchange_file.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"

namespace {

unsigned char* allocate_or_die(size_t size) {
  auto* p = static_cast<unsigned char*>(dos_allocate(size));
  if (!p) fatal_exit("not enough memory");
  return p;
}

// The menu into shell.menu, and the colours its directives set into shell.foreground and
// shell.background; a menu that cannot be had is a fatal exit.
menu_item* load_menu_file(const char* name) {
  // The default name, not one the user gave, is looked for here only in a trusted directory.
  int named = name != default_menu_name;
  int rc = menu_file_load(name, &shell.menu, nullptr, nullptr, named);
  if (rc == menu_not_found) fatal_exit2(menu_load_error(rc), name);
  if (rc == menu_cannot_open) fatal_exit2("vurudoza: ", shell.menu.failure.c_str());
  if (rc != menu_loaded) fatal_exit(menu_load_error(rc));
  shell.foreground = shell.menu.foreground;
  shell.background = shell.menu.background;
  return shell.menu.first;
}

// 1 for a word that begins with "-" (reading any -F<n> or -B<n> in it, and an M before them),
// else 0.
int parse_option(const char* word) {
  if (word[0] != '-') return 0;
  for (const char* p = word + 1; *p; ++p) {
    int c = fold_upper(static_cast<unsigned char>(*p));
    if (c == 'M') shell.mouse = false;
    if (c == 'B') {
      shell.option_background = read_decimal(p + 1);
      break;
    }
    if (c == 'F') {
      shell.option_foreground = read_decimal(p + 1);
      break;
    }
  }
  return 1;
}

}  // namespace

const char* parse_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!parse_option(argv[i])) return argv[i];
  }
  return default_menu_name;
}

void settle_mouse() {
  const char* setting = dos_getenv("VURUDOZA_MOUSE");
  if (setting && std::strcmp(setting, "0") == 0) shell.mouse = false;
}

void settle_colours() {
  menu_colours c = settle_menu_colours(shell.foreground, shell.background, shell.option_foreground,
                                       shell.option_background, shell.menu.highlight);
  shell.foreground = static_cast<int16_t>(c.foreground);
  shell.background = static_cast<int16_t>(c.background);
  shell.normal_attr = static_cast<uint16_t>(c.normal_attr);
  shell.highlight_attr = static_cast<uint16_t>(c.highlight_attr);
}

void open_trace() {
  const char* where = dos_getenv("VURUDOZA_TRACE");
  // A trace that cannot be had is told on the first menu; the shell goes on without it.
  if (where && *where) trace_sink_open(&shell.trace, where);
}

menu_item* shell_start(int argc, char** argv) {
  const char* name = parse_command_line(argc, argv);
  settle_mouse();
  learn_account(geteuid());
  open_trace();
  make_exchange_file(directory_is_trusted("."));
  seed_random();
  menu_item* first = load_menu_file(name);
  settle_colours();
  shell.work_buffer = allocate_or_die(work_buffer_size);
  return first;
}
