// Inner loops: loading a full menu, drawing the start picture on the test console, flushing
// the grid into terminal output.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "menu/menu_file.h"
#include "screen/banner.h"
#include "screen/menu_box.h"
#include "screen/screen_state.h"
#include "shell/shell_state.h"
#include "term/caps.h"
#include "term/grid.h"
#include "test_console.h"
#include "test_dos.h"

namespace {

std::string fifteen_items() {
  std::string text = "SET COLOR FOREGRND 14\nSET COLOR BACKGRND 1\n";
  for (int i = 1; i <= 15; ++i)
    text += std::to_string(i) + " \"Program number " + std::to_string(i) + "\" \"prog" +
            std::to_string(i) + " -x -y\"\r\n";
  return text;
}

void BM_load_menu_15_items(benchmark::State& state) {
  test_dos_start();
  test_dos.files["/m.asc"] = fifteen_items();
  for (auto _ : state) {
    menu_file menu;
    menu_file_load("/m.asc", &menu);
    benchmark::DoNotOptimize(menu.first);
    release_menu(menu.first);
  }
  test_dos_stop();
}
BENCHMARK(BM_load_menu_15_items);

void BM_draw_banner(benchmark::State& state) {
  shell_state_reset();
  test_console_start();
  screen.random_state = 0x4E38220C;
  unsigned char buffer[work_buffer_size];
  for (auto _ : state) {
    draw_banner(buffer, 0x1E);
    benchmark::DoNotOptimize(buffer);
  }
  shell_state_reset();
}
BENCHMARK(BM_draw_banner);

// The screen of one showing (picture and box in white on blue) on the test console.
console_state showing_screen() {
  shell_state_reset();
  test_console_start();
  screen.random_state = 0x4E38220C;
  unsigned char buffer[work_buffer_size];
  clear_screen(0x1F);
  draw_banner(buffer, 0x1F);
  draw_menu_box(0x1F, menu_title, 8);
  console_state c = console_grid();
  shell_state_reset();
  return c;
}

// xterm-256color when terminfo has it, else the built-in set with bce, as xterm has.
term_caps bench_caps() {
  term_caps caps = term_caps_ansi();
  caps.bce = true;
  setenv("TERM", "xterm-256color", 1);
  term_caps_load(&caps);
  return caps;
}

// One full flush onto an unknown screen, as after start-up, a child or a resize.
void BM_grid_flush_full(benchmark::State& state) {
  console_state c = showing_screen();
  term_caps caps = bench_caps();
  term_grid grid;
  std::string out;
  for (auto _ : state) {
    grid_invalidate(&grid);
    out.clear();
    grid_render(&grid, c, caps, glyph_utf8, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_grid_flush_full);

// One paced flush of the dissolve: 46 scattered cells changed on a known screen.
void BM_grid_flush_paced(benchmark::State& state) {
  console_state c = showing_screen();
  term_caps caps = bench_caps();
  term_grid grid;
  std::string out;
  grid_render(&grid, c, caps, glyph_utf8, &out);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 46; ++k) {
      screen_cell& cell = c.cells[(k * 733 + 97) % screen_cells];
      cell.ch = cell.ch == '*' ? ' ' : '*';
    }
    state.ResumeTiming();
    out.clear();
    grid_render(&grid, c, caps, glyph_utf8, &out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_grid_flush_paced);

}  // namespace
