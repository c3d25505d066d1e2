// Mouse reports as the selection loop gets them from read_key: values above the 16-bit keys.
#pragma once

// Which button a report is about.
enum mouse_button : unsigned char {
  mouse_left,
  mouse_middle,
  mouse_right,
  mouse_wheel_up,
  mouse_wheel_down,
  mouse_unnamed,  // a release in the old encoding, which does not say which button it was
  mouse_other,    // any other button (the wheel sideways, extra buttons) or a drag
};

// One report: a button pressed or let go over a cell (row and column from 0 at the top left of
// the terminal, where the grid starts). Modifiers are not kept: a click is a click.
struct mouse_report {
  mouse_button button = mouse_other;
  bool release = false;  // let go; otherwise pressed (the wheel only presses)
  int row = 0;
  int col = 0;
};

// read_key's value for a report, above every key value (keys fit in 16 bits). A row or column
// outside 0-254 reads back as 255, beyond any cell of the grid.
int mouse_value(const mouse_report& m);
// 1 with *m filled when value is a report's (from mouse_value), else 0: a key, or -1.
int mouse_from_value(int value, mouse_report* m);
