// Start-up: options, exchange file, colours.
#include "shell/startup.h"

#include "menu/text.h"
#include "platform/dos.h"
#include "shell/shell_state.h"
#include "shell/signals.h"

int parse_option(const char* word) {
  if (word[0] != '-') return 0;
  for (const char* p = word + 1; *p; ++p) {
    int c = fold_upper(static_cast<unsigned char>(*p));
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

const char* parse_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!parse_option(argv[i])) return argv[i];
  }
  return default_menu_name;
}

void make_exchange_file() {
  std::string dir;
  // A current directory that cannot be named is still reachable as ".".
  if (dos_current_directory(&dir) < 0 || dir.empty()) dir.assign(1, '.');
  // Below the root the directory needs its separator; the root already ends with one.
  if (dir.back() != '/') dir += '/';
  shell.exchange_path = dir;
  int handle;
  if (dos_major_version() > 2) {
    handle = dos_create_unique(&shell.exchange_path);
  } else {
    shell.exchange_path += "zedur$$$";
    handle = dos_create(shell.exchange_path.c_str());
  }
  // A failed create leaves the path as it is; the file there is not ours, so it is not removed.
  shell.exchange_created = handle >= 0;
  if (handle >= 0) dos_close(handle);
  if (handle >= 0) note_exchange_path(shell.exchange_path.c_str());
}

void settle_colours() {
  if (shell.option_foreground >= 0 && shell.option_foreground <= 15)
    shell.foreground = shell.option_foreground;
  if (shell.option_background >= 0 && shell.option_background <= 7)
    shell.background = shell.option_background;
  if (shell.foreground == shell.background) {
    shell.foreground = 7;
    shell.background = 0;
  }
  int fg = shell.foreground, bg = shell.background;
  shell.normal_attr = static_cast<uint16_t>((bg & 7) * 16 + fg);
  // The highlight swaps the colours and keeps the foreground's intensity on the new foreground.
  shell.highlight_attr = static_cast<uint16_t>((fg & 7) * 16 + (fg & 8) + bg);
}
