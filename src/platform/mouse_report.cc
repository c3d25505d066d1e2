// Packing a mouse report into one read_key value and back.
#include "platform/mouse_report.h"

namespace {

// Bit 24 marks a report; below it the release flag, the button, the row and the column.
constexpr int report_flag = 1 << 24;
constexpr int release_flag = 1 << 23;
constexpr int off_grid = 255;

int cell(int v) {
  return v >= 0 && v < off_grid ? v : off_grid;
}

}  // namespace

int mouse_value(const mouse_report& m) {
  return report_flag | (m.release ? release_flag : 0) | (m.button & 0x7F) << 16 | cell(m.row) << 8 |
         cell(m.col);
}

int mouse_from_value(int value, mouse_report* m) {
  if (value < 0 || !(value & report_flag)) return 0;
  m->release = (value & release_flag) != 0;
  m->button = static_cast<mouse_button>((value >> 16) & 0x7F);
  m->row = (value >> 8) & 0xFF;
  m->col = value & 0xFF;
  return 1;
}
