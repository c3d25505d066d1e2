// Fuzz target: the label path, bytes in to cells and bytes out. The bytes are a label word,
// taken and cut as the loader takes it, written as the menu writes it and sent as a UTF-8 and
// a Latin-1 terminal get it. The cut keeps at most 22 columns, a wide character's halves stay
// together, and nothing that steers a terminal is ever sent: no control byte but the escape
// sequences' own, no C1 control, no direction override or isolate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menu/label_utf8.h"
#include "menu/menu_line.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "screen/menu_box.h"
#include "term/caps.h"
#include "term/grid.h"

namespace {

bool steers(uint32_t cp) {
  return (cp >= 0x80 && cp < 0xA0) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F || cp == 0x061C;
}

// The text bytes of out, escape sequences (ESC, then parameters, then a final byte) left out.
std::string text_of(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != 0x1B) {
      text.push_back(out[i]);
      continue;
    }
    ++i;
    if (i < out.size() && (out[i] == '[' || out[i] == '(' || out[i] == ')')) {
      ++i;
      while (i < out.size() && static_cast<unsigned char>(out[i]) < 0x40) ++i;
    }
  }
  return text;
}

void check_utf8_output(const std::string& out) {
  std::string text = text_of(out);
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (b[i] < 0x20 && b[i] != '\b') std::abort();
    uint32_t cp = 0;
    int len = utf8_decode(b + i, text.size() - i, &cp);
    if (len <= 0 || steers(cp)) std::abort();
    i += static_cast<size_t>(len);
  }
}

void check_codeset_output(const std::string& out) {
  for (unsigned char c : text_of(out))
    if ((c < 0x20 && c != '\b' && c != 0x0E && c != 0x0F) || (c >= 0x80 && c < 0xA0)) std::abort();
}

void check_cells() {
  const console_state& g = console_grid();
  for (int i = 0; i < screen_cells; ++i) {
    bool right = g.cells[i].kind == cell_wide_right;
    bool after_wide = i % screen_cols > 0 && cell_is_wide(g.cells[i - 1]);
    if (right != after_wide) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string word(reinterpret_cast<const char*>(data), size);
  word = word.c_str();  // a word ends at its first NUL
  char one[] = "1";
  char* words[] = {one, word.data()};
  menu_line line = classify_menu_line(2, words);
  if (line.kind != line_item) std::abort();
  const char* label = line.label.c_str();
  if (label_columns(label) > menu_label_limit) std::abort();
  if (std::strncmp(label, word.c_str(), line.label.size()) != 0) std::abort();

  console_reset();
  clear_screen(0x07);
  std::string shown = label;
  menu_item item;
  item.label = shown.data();
  item.row = 5;
  item.col = 50;
  write_label(&item, 0x70);
  check_cells();
  write_label(&item, 0x07);
  check_cells();

  term_caps caps = term_caps_ansi();
  term_grid utf8;
  std::string out;
  grid_render(&utf8, console_grid(), caps, glyph_utf8, &out);
  check_utf8_output(out);

  uint32_t latin1[128] = {};
  for (int b = 0xA0; b < 0x100; ++b) latin1[b - 0x80] = static_cast<uint32_t>(b);
  term_grid other;
  other.codeset_high = latin1;
  out.clear();
  grid_render(&other, console_grid(), caps, glyph_lines, &out);
  check_codeset_output(out);
  return 0;
}
