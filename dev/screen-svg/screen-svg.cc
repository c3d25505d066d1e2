// screen-svg: runs the shell on the example menu in an emulated terminal and writes the screen
// it shows as an SVG picture (and as text), for the README.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/cp437.h"
#include "process_run.h"
#include "pty_harness.h"

namespace {

constexpr int rows = 25, cols = 80;
constexpr int cell_width = 9, cell_height = 18, font_size = 15;

// The PC's sixteen colours as a colour monitor shows them.
const char* const palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                 "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                 "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

const char caption[] =
    "vurudoza on the example menu: the start picture and the menu box, "
    "the bar on the first item";

// A colour the emulator could not name as a PC colour reads as the default, light grey on black.
int cell_attr(const pty_session* s, int r, int c) {
  int attr = pty_attr(s, r, c);
  return attr < 0 ? 0x07 : attr;
}

void put_escaped(std::string* out, uint32_t cp) {
  if (cp == '&') {
    *out += "&amp;";
  } else if (cp == '<') {
    *out += "&lt;";
  } else if (cp == '>') {
    *out += "&gt;";
  } else {
    char bytes[4];
    out->append(bytes, static_cast<size_t>(utf8_encode(cp < 0x20 ? ' ' : cp, bytes)));
  }
}

// One rectangle per run of cells with the same background.
void put_backgrounds(const pty_session* s, int r, std::string* out) {
  for (int c = 0; c < cols;) {
    int bg = cell_attr(s, r, c) >> 4;
    int end = c + 1;
    while (end < cols && (cell_attr(s, r, end) >> 4) == bg) ++end;
    *out += "<rect x=\"" + std::to_string(c * cell_width) + "\" y=\"" +
            std::to_string(r * cell_height) + "\" width=\"" +
            std::to_string((end - c) * cell_width) + "\" height=\"" + std::to_string(cell_height) +
            "\" fill=\"" + palette[bg] + "\"/>\n";
    c = end;
  }
}

// One text element per run of non-blank cells with the same foreground, stretched to its
// cells so the glyphs keep to the grid whatever font the viewer picks.
void put_glyphs(const pty_session* s, int r, std::string* out) {
  for (int c = 0; c < cols;) {
    if (pty_char(s, r, c) == ' ') {
      ++c;
      continue;
    }
    int fg = cell_attr(s, r, c) & 15;
    int end = c;
    std::string text;
    for (; end < cols && pty_char(s, r, end) != ' ' && (cell_attr(s, r, end) & 15) == fg; ++end)
      put_escaped(&text, pty_char(s, r, end));
    *out += "<text x=\"" + std::to_string(c * cell_width) + "\" y=\"" +
            std::to_string(r * cell_height + cell_height - 4) + "\" textLength=\"" +
            std::to_string((end - c) * cell_width) +
            "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + palette[fg] + "\">" + text +
            "</text>\n";
    c = end;
  }
}

std::string screen_svg(const pty_session* s) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(cols * cell_width) +
         "\" height=\"" + std::to_string(rows * cell_height) + "\" viewBox=\"0 0 " +
         std::to_string(cols * cell_width) + " " + std::to_string(rows * cell_height) + "\">\n";
  out += std::string("<title>") + caption + "</title>\n";
  for (int r = 0; r < rows; ++r) put_backgrounds(s, r, &out);
  out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"" +
         std::to_string(font_size) + "\" lengthAdjust=\"spacingAndGlyphs\">\n";
  for (int r = 0; r < rows; ++r) put_glyphs(s, r, &out);
  out += "</g>\n</svg>\n";
  return out;
}

// The rows as text, the blank rows at the bottom left out.
std::string screen_text(const pty_session* s) {
  int last = rows - 1;
  while (last > 0 && pty_row(s, last).find_first_not_of(' ') == std::string::npos) --last;
  std::string text;
  for (int r = 0; r <= last; ++r) text += pty_row(s, r) + "\n";
  return text;
}

bool write_text_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f.flush());
}

// The screen once the menu is up and the shell has gone quiet, or false when it never got there.
bool capture_menu(pty_session* s, const std::string& dir) {
  pty_options o;
  o.program = VZ_BUILD_DIR "/vurudoza";
  o.args = {VZ_SOURCE_DIR "/examples/vurudoza.asc"};
  o.cwd = dir;
  o.env = {"PATH=" VZ_SOURCE_DIR "/examples:" VZ_BUILD_DIR ":/usr/bin:/bin",
           "ASAN_OPTIONS=detect_leaks=0"};
  if (pty_start(s, o) != 0) return false;
  // A key typed during the start picture finishes it at once; F1 then does nothing at the menu.
  pty_send(s, "\x1bOP");
  if (!pty_wait_text(s, "Esc to leave") || !pty_wait_text(s, "Quit")) return false;
  // Quiet for a fifth of a second: the bar is drawn and the shell waits for a key.
  for (int tries = 0; tries < 25; ++tries) {
    size_t seen = s->output.size();
    pty_pump(s, 200);
    if (s->pid < 0) return false;
    if (s->output.size() == seen) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: screen-svg SVGFILE [TEXTFILE]\n", stderr);
    return 2;
  }
  std::string dir = make_temp_dir();
  pty_session s;
  bool ok = capture_menu(&s, dir);
  std::string svg = ok ? screen_svg(&s) : "", text = ok ? screen_text(&s) : "";
  pty_send(&s, "\x1b");
  bool ended = pty_wait_exit(&s) && pty_exit_code(&s) == 0;
  pty_close(&s);
  remove_tree(dir);
  if (!ok || !ended) {
    std::fputs("screen-svg: the shell did not show its menu and leave as expected\n", stderr);
    return 1;
  }
  if (!write_text_file(argv[1], svg) || (argc == 3 && !write_text_file(argv[2], text))) {
    std::perror("screen-svg");
    return 1;
  }
  return 0;
}
