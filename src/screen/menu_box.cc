// The menu box: its lines drawn one write each, and the labels placed inside it.
#include "screen/menu_box.h"

#include <cstring>

#include "menu/label_utf8.h"
#include "platform/console.h"

namespace {

constexpr int box_right = box_left + box_width - 1;  // column 76
constexpr int title_col = 50;

// One 31-cell line of the box: left end, fill, right end.
void draw_box_line(int row, unsigned char left, unsigned char fill, unsigned char right, int attr) {
  char line[box_width];
  std::memset(line, fill, sizeof line);
  line[0] = static_cast<char>(left);
  line[box_width - 1] = static_cast<char>(right);
  set_cursor(row, box_left);
  write_text(line, box_width, attr);
}

// How many characters of text fit from col before the box's right edge.
unsigned fitting(const char* text, int col) {
  size_t n = std::strlen(text);
  size_t room = col < box_right ? static_cast<size_t>(box_right - col) : 0;
  return static_cast<unsigned>(n < room ? n : room);
}

}  // namespace

int box_height(int count) {
  return count <= 12 ? 14 : count + 2;
}

void draw_menu_box(int attr, const char* title, int count) {
  int h = box_height(count);
  draw_box_line(box_top, 0xC9, 0xCD, 0xBB, attr);
  for (int r = box_top + 1; r <= h + 2; ++r) draw_box_line(r, 0xBA, ' ', 0xBA, attr);
  draw_box_line(h + 3, 0xC8, 0xCD, 0xBC, attr);
  draw_box_line(4, 0xC7, 0xC4, 0xB6, attr);
  if (title && *title) {
    set_cursor(3, title_col);
    write_text(title, fitting(title, title_col), attr);
  }
}

// The columns left from col before the box's right edge.
int room_from(int col) {
  return col < box_right ? box_right - col : 0;
}

// Writes a label from the cursor within the room before the right edge: a UTF-8 one as its
// characters, any other as code page 437 bytes. Returns the columns it took.
int put_label(const char* label, int col, int attr) {
  if (!label_is_utf8(label)) {
    unsigned n = fitting(label, col);
    write_text(label, n, attr);
    return static_cast<int>(n);
  }
  return write_chars(label, std::strlen(label), room_from(col), attr);
}

void write_label(const menu_item* item, int attr) {
  set_cursor(item->row, item->col);
  put_label(item->label, item->col, attr);
  set_cursor(item->row, item->col);
}

menu_item* item_at(menu_item* first, int row, int col) {
  if (!first) return nullptr;
  menu_item* item = first;
  do {
    int width = label_columns_within(item->label, room_from(item->col));
    if (row == item->row && col >= item->col && col < item->col + width) return item;
    item = item->next;
  } while (item && item != first);
  return nullptr;
}

void place_items(menu_item* first, int row, int col, int attr) {
  if (!first) return;
  menu_item* item = first;
  do {
    item->row = static_cast<int16_t>(row);
    item->col = static_cast<int16_t>(col);
    write_label(item, attr);
    ++row;
    item = item->next;
  } while (item && item != first);
}
