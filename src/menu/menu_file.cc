// The menu file: found in the current directory or along PATH, read line by line into the ring.
#include "menu/menu_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>

#include "menu/text.h"
#include "platform/dos.h"
#include "platform/path_walk.h"
#include "platform/trusted_dir.h"

namespace {

struct menu_lookup {
  const char* name;
  std::string* out;
};

int try_menu_directory(const std::string& prefix, void* context) {
  auto* lookup = static_cast<menu_lookup*>(context);
  *lookup->out = prefix + lookup->name;
  return dos_find_first(lookup->out->c_str()) == 0;
}

}  // namespace

int find_menu_file(const char* name, std::string* out, int named) {
  *out = name;
  // The default menu is taken from the current directory only when nobody else can have put
  // it there; a menu the user named is read as named.
  bool here = named || name[0] == '/' || directory_is_trusted(".");
  if (here && dos_find_first(out->c_str()) == 0) return 1;
  menu_lookup lookup{name, out};
  return path_walk(dos_getenv("PATH"), try_menu_directory, &lookup);
}

namespace {

// An item is freed as the block it was made in, so it must need no destructor.
static_assert(std::is_trivially_destructible_v<menu_item>);

void apply_directive(const menu_line& line, menu_file* menu) {
  if (!line.sets_colour) return;
  if (line.directive == directive_foreground) menu->foreground = static_cast<int16_t>(line.value);
  if (line.directive == directive_background) menu->background = static_cast<int16_t>(line.value);
  if (line.directive == directive_highlight)
    menu->highlight = static_cast<int16_t>(line.bar_background * 16 + line.value);
}

// Adds item after last, the ring still open at its ends.
void append_item(menu_file* menu, menu_item** last, menu_item* item) {
  item->prev = *last;
  if (*last)
    (*last)->next = item;
  else
    menu->first = item;
  *last = item;
  ++menu->item_count;
}

// Reads line pieces until the end of the file or the fifteenth item, then closes the ring. With
// an observer the rest of the file is read too, for it alone.
void read_menu(menu_reader* reader, const char* path, menu_file* menu, menu_observer observer,
               void* context) {
  menu_item* last = nullptr;
  char piece[menu_line_limit + 1];
  char split[menu_line_limit + 1];
  int number = 1;
  bool comment_goes_on = false;  // the last piece began or continued a comment line
  for (;;) {
    bool unread = menu->item_count >= menu_max_items;
    if (unread && !observer) break;
    if (!next_menu_line(reader, piece, menu_line_limit)) break;
    menu_line_note note;
    note.path = path;
    note.number = number;
    note.length = static_cast<int>(std::strlen(piece));
    note.unread = unread;
    // Pieces of a long line share its number; the next line starts after a line feed.
    bool line_ends = note.length > 0 && piece[note.length - 1] == '\n';
    if (line_ends) ++number;
    int n = trim_blanks(piece);
    std::memcpy(split, piece, static_cast<size_t>(n) + 1);
    char* words[4];
    int count = split_words(split, words, 4);
    menu_line line = classify_menu_line(count, words);
    // A comment runs to the end of its line however long it is: no piece of it is an item.
    if (comment_goes_on) {
      line = menu_line{};
      line.kind = line_comment;
    }
    comment_goes_on = line.kind == line_comment && !line_ends;
    menu_item* item = nullptr;
    if (!unread && line.kind == line_directive) apply_directive(line, menu);
    if (!unread && line.kind == line_item) {
      item = make_menu_item(line);
      if (!item) break;
      append_item(menu, &last, item);
    }
    if (!observer) continue;
    note.text = piece;
    note.split = split;
    note.words = words;
    note.word_count = count;
    note.line = &line;
    note.item = item;
    observer(note, context);
  }
  if (!last) return;
  last->next = menu->first;
  menu->first->prev = last;
}

}  // namespace

const char* menu_load_error(int rc) {
  switch (rc) {
    case menu_not_found:
      return "can't find ";
    case menu_no_commands:
      return "no commands defined\n";
    case menu_no_memory:
      return "not enough memory";
  }
  return "";
}

menu_item* make_menu_item(const menu_line& line) {
  size_t label_size = line.label.size() + 1;
  size_t command_size = line.command.size() + 1;
  void* block = dos_allocate(sizeof(menu_item) + label_size + command_size);
  if (!block) return nullptr;
  auto* item = new (block) menu_item;
  char* text = static_cast<char*>(block) + sizeof(menu_item);
  item->id = static_cast<int16_t>(line.id);
  item->label = static_cast<char*>(std::memcpy(text, line.label.c_str(), label_size));
  item->command =
      static_cast<char*>(std::memcpy(text + label_size, line.command.c_str(), command_size));
  return item;
}

void release_menu(menu_item* first) {
  if (!first) return;
  menu_item* item = first;
  do {
    menu_item* next = item->next;
    dos_release(item);
    item = next;
  } while (item != first);
}

int menu_file_load(const char* name, menu_file* out, menu_observer observer, void* context,
                   int named) {
  *out = {};
  menu_reader reader;
  if (menu_reader_start(&reader) != 0) return menu_no_memory;
  std::string found;
  if (!find_menu_file(name, &found, named)) {
    menu_reader_reset(&reader);
    return menu_not_found;
  }
  // A file that cannot be opened (a directory of that name, say) reads as empty and ends as "no
  // commands defined". Out of descriptors or memory it is the system that failed, not the file:
  // that is said, as it is.
  reader.handle = dos_open(found.c_str(), 0);
  if (int e = -reader.handle; e == EMFILE || e == ENFILE || e == ENOMEM) {
    menu_reader_reset(&reader);
    out->failure = "cannot open " + found + ": " + std::strerror(e) + "\n";
    return menu_cannot_open;
  }
  read_menu(&reader, found.c_str(), out, observer, context);
  menu_reader_reset(&reader);
  if (out->item_count > 0) return menu_loaded;
  *out = {};
  return menu_no_commands;
}
