// The emulated screen behind the time-to-the-menu figure (libvterm, UTF-8).
#include "screen_watch.h"

#include <vterm.h>

// Bytes go through a terminal emulator that keeps its state between feeds, so a sequence split
// across two chunks still parses, and the label check reads the resulting screen back as text;
// open must come first and close last.
void screen_watch_open(screen_watch* w, int rows, int cols,
                       const std::vector<std::string>& labels) {
  w->vt = vterm_new(rows, cols);
  vterm_set_utf8(w->vt, 1);
  vterm_screen_reset(vterm_obtain_screen(w->vt), 1);
  w->labels = labels;
}

void screen_watch_close(screen_watch* w) {
  if (w->vt) vterm_free(w->vt);
  w->vt = nullptr;
}

void screen_watch_feed(screen_watch* w, const char* bytes, size_t n) {
  vterm_input_write(w->vt, bytes, n);
}

bool screen_watch_all_shown(const screen_watch& w) {
  int rows = 0, cols = 0;
  vterm_get_size(w.vt, &rows, &cols);
  VTermScreen* screen = vterm_obtain_screen(w.vt);
  std::string text;
  for (int r = 0; r < rows; ++r) {
    char line[1024];
    VTermRect rect = {r, r + 1, 0, cols};
    size_t n = vterm_screen_get_text(screen, line, sizeof line, rect);
    text.append(line, n < sizeof line ? n : sizeof line);
    // The break keeps a label from matching across the end of one row and the start of the next.
    text += '\n';
  }
  for (const std::string& label : w.labels)
    if (text.find(label) == std::string::npos) return false;
  return true;
}
