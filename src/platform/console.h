// The console seam: the six screen and keyboard operations the shell draws and reads with.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;
constexpr int screen_cells = screen_cols * screen_rows;

// What a cell's ch holds. The picture, the frame, the title and a code page 437 label are
// bytes, shown as today's glyphs; a label's characters beyond ASCII are Unicode.
enum cell_kind : uint8_t {
  cell_byte,          // a code page 437 byte
  cell_char,          // a code point one column wide
  cell_wide,          // a code point taking this column and the next
  cell_wide_right,    // the right half of the wide character to its left: nothing of its own
  cell_cluster,       // a cluster of code points in the console's store (console_cluster)
  cell_cluster_wide,  // the same, two columns wide
};

// One text cell, four bytes: its character (see kind) and its attribute (background * 16 +
// foreground).
struct screen_cell {
  uint32_t ch : 21 = ' ';
  uint32_t attr : 8 = 0x07;
  uint32_t kind : 3 = cell_byte;
  bool operator==(const screen_cell&) const = default;
};

// True for a cell whose character takes the next column too.
inline bool cell_is_wide(const screen_cell& c) {
  return c.kind == cell_wide || c.kind == cell_cluster_wide;
}

// Clusters (a letter with marks, an emoji sequence) are kept once each, however often they are
// drawn; the menu's labels need a few hundred code points at most.
constexpr int cluster_store_points = 512;
constexpr int cluster_store_max = 160;

// What a backend supplies beyond the grid, which the console keeps itself.
struct console_backend {
  int (*read_key)();       // waits for a key, returns scan * 256 + char
  void (*beep)();          // the bell
  void (*flush)();         // shows the grid as it is now
  int (*key_waiting)();    // 1 when read_key would not wait
  void (*pace)(int usec);  // holds drawing back for a moment (the dissolve)
  void (*release)();       // hands the terminal to a child
  void (*reclaim)();       // takes it back; what is shown is unknown now
  // The last child of a choice gave it back: the shell's own handling of the stop signals
  // again. nullptr: nothing to do.
  void (*lend_end)();
  // Gives the terminal back as it was found. blank: after showing the grid, which the caller
  // has blanked, on the whole terminal whatever its size; else drawing nothing more.
  void (*close)(bool blank);
  // The program it was handed to stopped on the terminal's request (Ctrl+Z): returns once the
  // shell may let it go on, holding the terminal for it again.
  void (*program_stopped)();
  // Between a child and the menu: writes text on a line of its own below what the child left,
  // as it is, and waits for a key, which it takes (Escape too).
  void (*hold)(const char* text);
};

// The emulated text screen: what the shell has drawn, where the cursor is, the border colour.
struct console_state {
  screen_cell cells[screen_cells];
  int row = 0;
  int col = 0;
  int border = 0;
  int clear_attr = 0x07;  // attribute of the last clear_screen: what a child's text inherits
  unsigned changes = 0;   // counts the operations that changed the grid or moved the cursor
  const console_backend* backend = nullptr;
  // How many clusters cells point to; the store itself lives with console_chars, where a
  // menu without clusters never touches it.
  int clusters = 0;
};

// The six operations. Positions outside the 80x25 grid are dropped, never written.
void set_cursor(int row, int col);
void write_text(const char* text, unsigned count, int attr);
void write_cell(unsigned char ch, int attr, unsigned count);
void clear_screen(int attr);
int read_key();
void beep();
// Writes the UTF-8 text s[0..n) from the cursor as the characters it holds, within `columns`
// columns and the row: each cluster takes the columns Unicode gives it (a wide character two,
// a letter with its marks one), one that must not reach the terminal shows as '?', and a wide
// character that would cross the last column is left out. The cursor ends after what was
// written. Returns the columns written.
int write_chars(const char* s, size_t n, int columns, int attr);
// The code points of cluster id (from a cell_cluster cell of c) in *count; nullptr for none.
const uint32_t* console_cluster(const console_state& c, unsigned id, int* count);

// For the terminal's sake: on a PC each write was visible at once.
void console_flush();
int console_key_waiting();
void console_pace(int usec);
void console_release();
void console_reclaim();
void console_lend_end();
void console_program_stopped();
// What the last child wrote stays readable: text on a line below it, then one key awaited and
// taken. For the moment after console_reclaim and before anything is drawn.
void console_hold(const char* text);
// Gives the terminal back as it was found, drawing nothing more: whatever the screen shows
// stays (a fatal exit after a child leaves the child's words).
void console_close();
// The normal way out: the screen blank in light grey on black with the cursor home, whatever
// the terminal's size, then the terminal given back as it was found.
void console_leave();

void console_use(const console_backend* backend);

// For the console's own files: sets one cell (half of a wide character overwritten takes the
// other half with it, as on a terminal: the half left over becomes a blank), and the grid they
// write into.
void console_put(int row, int col, screen_cell cell);
console_state* console_for_writing();

// The grid as drawn so far, for the backend that shows it and for tests that read it.
const console_state& console_grid();
// A blank grid in the default colours, the cursor home; the backend in use stays.
void console_reset();
