// The menu file: found in the current directory or along PATH, read line by line into the ring.
#include "menu/menu_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "menu/label_utf8.h"
#include "menu/text.h"
#include "platform/dos.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"

namespace {

// An item without a command points here.
char empty_command[] = "";

constexpr int end_of_file = 0x1A;

}  // namespace

int next_path_entry(std::string* list, std::string* out) {
  if (list->empty()) return 0;
  size_t colon = list->find(':');
  if (colon == std::string::npos) {
    *out = *list;
    list->clear();
  } else {
    *out = list->substr(0, colon);
    list->erase(0, colon + 1);
  }
  return 1;
}

int find_menu_file(const char* name, std::string* out) {
  *out = name;
  if (dos_find_first(out->c_str()) == 0) return 1;
  const char* path = dos_getenv("PATH");
  if (!path) return 0;
  // The whole PATH, however long: strings grow, so nothing is cut or overrun.
  std::string list = path, dir;
  while (next_path_entry(&list, &dir)) {
    if (dir.empty()) continue;
    if (dir.back() != '/') dir += '/';
    *out = dir + name;
    if (dos_find_first(out->c_str()) == 0) return 1;
  }
  return 0;
}

int next_menu_line(char* buffer, int limit, int handle) {
  if (shell.end_seen) return 0;
  unsigned char* buf = shell.read_buffer;
  int stored = 0, last = 0;
  while (limit > 0) {
    if (shell.read_pos == shell.read_end) {
      int count = dos_read(handle, buf, read_buffer_size);
      // End of file and read errors alike end the menu where it is.
      if (count < 1) {
        buf[0] = end_of_file;
        count = 1;
      }
      shell.read_pos = 0;
      shell.read_end = count;
    }
    int c = buf[shell.read_pos++];
    last = c;
    if (c == '\r') continue;
    if (c == end_of_file) {
      shell.end_seen = true;
      break;
    }
    buffer[stored++] = static_cast<char>(c);
    --limit;
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  return last;
}

int apply_color_directive(int count, char** words) {
  if (count < 4) return 0;
  if (!prefix_match(words[0], "SET") || !prefix_match(words[1], "COLOR")) return 0;
  bool fore;
  if (prefix_match(words[2], "FOREGRND"))
    fore = true;
  else if (prefix_match(words[2], "BACKGRND"))
    fore = false;
  else
    return 1;
  if (words[3][0] < '0' || words[3][0] > '9') return 0;
  int v = read_decimal(words[3]);
  if (fore && v >= 0 && v <= 15) shell.foreground = static_cast<int16_t>(v);
  if (!fore && v >= 0 && v <= 7) shell.background = static_cast<int16_t>(v);
  return 1;
}

menu_item* load_menu(const char* name) {
  std::string found;
  if (!find_menu_file(name, &found)) fatal_exit2("can't find ", name);
  // Not tested: a file that cannot be opened reads as empty and ends as "no commands defined".
  int handle = dos_open(found.c_str(), 0);
  menu_item* first = nullptr;
  menu_item* last = nullptr;
  shell.item_count = 0;
  char line[menu_line_limit + 1];
  while (shell.item_count < menu_max_items && next_menu_line(line, menu_line_limit, handle)) {
    int n = trim_blanks(line);
    if (n < 1) continue;
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!copy) break;
    std::memcpy(copy, line, static_cast<size_t>(n) + 1);
    char* words[4];
    int k = split_words(copy, words, 4);
    if (k < 2 || apply_color_directive(k, words)) {
      std::free(copy);
      continue;
    }
    int id = read_decimal(words[0]);
    if (id < 0 || id > 255) {
      std::free(copy);
      continue;
    }
    auto* item = new (std::nothrow) menu_item;
    if (!item) {
      std::free(copy);
      break;
    }
    item->id = static_cast<int16_t>(id);
    item->line = copy;
    item->label = words[1];
    // Converted first so that the cut below counts characters, not UTF-8 bytes.
    if (convert_label_utf8(item->label) > menu_label_limit) item->label[menu_label_limit] = 0;
    item->command = k > 2 ? words[2] : empty_command;
    if (k > 2) trim_blanks(item->command);
    item->prev = last;
    if (last)
      last->next = item;
    else
      first = item;
    last = item;
    ++shell.item_count;
  }
  if (shell.item_count < 1) fatal_exit("no commands defined\n");
  last->next = first;
  first->prev = last;
  if (handle >= 0) dos_close(handle);
  return first;
}
