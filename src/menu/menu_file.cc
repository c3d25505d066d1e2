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

menu_observer observer_fn = nullptr;
void* observer_context = nullptr;

// Tells the observer, if there is one, how a line piece was read.
void report(menu_line_note* note, int kind) {
  note->kind = kind;
  if (observer_fn) observer_fn(*note, observer_context);
}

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

int read_color_directive(int count, char** words, int* value) {
  if (count < 4) return directive_none;
  if (!prefix_match(words[0], "SET") || !prefix_match(words[1], "COLOR")) return directive_none;
  int kind;
  if (prefix_match(words[2], "FOREGRND"))
    kind = directive_foreground;
  else if (prefix_match(words[2], "BACKGRND"))
    kind = directive_background;
  else
    return directive_unknown;
  if (words[3][0] < '0' || words[3][0] > '9') return directive_none;
  *value = read_decimal(words[3]);
  return kind;
}

int apply_color_directive(int count, char** words) {
  int v = 0;
  int kind = read_color_directive(count, words, &v);
  if (kind == directive_foreground && v >= 0 && v <= 15) shell.foreground = static_cast<int16_t>(v);
  if (kind == directive_background && v >= 0 && v <= 7) shell.background = static_cast<int16_t>(v);
  return kind != directive_none;
}

void set_menu_observer(menu_observer observer, void* context) {
  observer_fn = observer;
  observer_context = context;
}

void release_menu(menu_item* first) {
  if (!first) return;
  menu_item* item = first;
  do {
    menu_item* next = item->next;
    std::free(item->line);
    delete item;
    item = next;
  } while (item != first);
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
  menu_line_note note;
  int number = 1;
  while (shell.item_count < menu_max_items && next_menu_line(line, menu_line_limit, handle)) {
    size_t len = std::strlen(line);
    note = {found.c_str(), number, line, static_cast<int>(len)};
    // Pieces of a long line share its number; the next line starts after a line feed.
    if (len > 0 && line[len - 1] == '\n') ++number;
    int n = trim_blanks(line);
    if (n < 1) {
      report(&note, line_blank);
      continue;
    }
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!copy) break;
    std::memcpy(copy, line, static_cast<size_t>(n) + 1);
    char* words[4];
    int k = split_words(copy, words, 4);
    note.words = words;
    note.word_count = k;
    if (k < 2) {
      report(&note, line_one_word);
      std::free(copy);
      continue;
    }
    if (apply_color_directive(k, words)) {
      report(&note, line_directive);
      std::free(copy);
      continue;
    }
    int id = read_decimal(words[0]);
    if (id < 0 || id > 255) {
      note.id = id;
      report(&note, line_bad_id);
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
    note.label_length = convert_label_utf8(item->label);
    if (note.label_length > menu_label_limit) item->label[menu_label_limit] = 0;
    item->command = k > 2 ? words[2] : empty_command;
    if (k > 2) trim_blanks(item->command);
    item->prev = last;
    if (last)
      last->next = item;
    else
      first = item;
    last = item;
    ++shell.item_count;
    note.item = item;
    note.id = id;
    report(&note, line_item);
  }
  if (shell.item_count < 1) fatal_exit("no commands defined\n");
  last->next = first;
  first->prev = last;
  if (handle >= 0) dos_close(handle);
  return first;
}
