// Mouse reports among the keys: xterm's SGR form and the old three-byte form.
#include "term/mouse_decode.h"

#include <algorithm>

namespace {

int swallowed(size_t length, size_t* used) {
  *used = length;
  return decode_swallowed;
}

// The button a report's code names: its low two bits, plus 64 for the wheel. 32 (a drag) and
// 128 (the extra buttons) make it another button; Shift, Alt and Ctrl (4, 8, 16) are dropped.
mouse_button report_button(int code) {
  if (code < 0 || (code & (32 | 128))) return mouse_other;
  int low = code & 3;
  if (code & 64) return low == 0 ? mouse_wheel_up : low == 1 ? mouse_wheel_down : mouse_other;
  constexpr mouse_button plain[] = {mouse_left, mouse_middle, mouse_right, mouse_unnamed};
  return plain[low];
}

int report(const mouse_report& m, size_t length, mouse_report* mouse, size_t* used) {
  if (!mouse) return swallowed(length, used);
  *used = length;
  *mouse = m;
  return decode_mouse;
}

// "ESC [ < code ; column ; row" then M (pressed) or m (let go), column and row from 1.
int decode_sgr_mouse(const unsigned char* b, size_t n, bool timed_out, mouse_report* mouse,
                     size_t* used) {
  int params[3] = {0, 0, 0};
  int k = 0;
  bool digits = false;  // the current number has a digit
  bool odd = false;     // an empty or extra number, or a byte no report has: swallowed
  size_t i = 3;
  for (; i < n && i < key_sequence_max; ++i) {
    unsigned char c = b[i];
    if (c >= '0' && c <= '9') {
      if (k < 3) params[k] = std::min(params[k] * 10 + (c - '0'), 9999);
      digits = true;
    } else if (c == ';') {
      odd = odd || !digits || ++k > 2;
      digits = false;
    } else if (c >= 0x20 && c <= 0x3F) {
      odd = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return swallowed(i, used);  // a control byte cuts the report: drop what came before
    }
  }
  if (i >= key_sequence_max) return swallowed(i, used);
  if (i >= n) return timed_out ? swallowed(n, used) : decode_need_more;
  unsigned char final = b[i];
  if (odd || k != 2 || !digits || (final != 'M' && final != 'm') || params[1] < 1 || params[2] < 1)
    return swallowed(i + 1, used);
  mouse_report m;
  m.button = report_button(params[0]);
  if (m.button == mouse_unnamed) m.button = mouse_other;  // this form names every button
  m.release = final == 'm';
  m.col = params[1] - 1;
  m.row = params[2] - 1;
  return report(m, i + 1, mouse, used);
}

// "ESC [ M" then three bytes: the code, the column and the row, each plus 32, column and row
// from 1. The code cannot say which button was let go.
int decode_x10_mouse(const unsigned char* b, size_t n, bool timed_out, mouse_report* mouse,
                     size_t* used) {
  constexpr size_t length = 6;
  if (n < length) return timed_out ? swallowed(n, used) : decode_need_more;
  mouse_report m;
  m.button = report_button(b[3] - 32);
  m.release = m.button == mouse_unnamed;
  m.col = b[4] - 33;  // below 0 (a column too far right to be sent) is off the grid
  m.row = b[5] - 33;
  return report(m, length, mouse, used);
}

}  // namespace

int decode_mouse_report(const unsigned char* b, size_t n, bool timed_out, mouse_report* mouse,
                        size_t* used) {
  return b[2] == '<' ? decode_sgr_mouse(b, n, timed_out, mouse, used)
                     : decode_x10_mouse(b, n, timed_out, mouse, used);
}
