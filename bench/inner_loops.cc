// Inner loops: loading a full menu, drawing the start picture on the test console.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "menu/menu_file.h"
#include "platform/test_console.h"
#include "platform/test_dos.h"
#include "screen/banner.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"

namespace {

std::string fifteen_items() {
  std::string text = "SET COLOR FOREGRND 14\nSET COLOR BACKGRND 1\n";
  for (int i = 1; i <= 15; ++i)
    text += std::to_string(i) + " \"Program number " + std::to_string(i) + "\" \"prog" +
            std::to_string(i) + " -x -y\"\r\n";
  return text;
}

void BM_load_menu_15_items(benchmark::State& state) {
  shell_state_reset();
  test_dos_start();
  test_dos.files["/m.asc"] = fifteen_items();
  shell.read_buffer = static_cast<unsigned char*>(std::malloc(read_buffer_size));
  for (auto _ : state) {
    shell.read_pos = shell.read_end = 0;
    shell.end_seen = false;
    menu_item* first = load_menu("/m.asc");
    benchmark::DoNotOptimize(first);
    release_menu(first);
  }
  test_dos_stop();
  shell_state_reset();
}
BENCHMARK(BM_load_menu_15_items);

void BM_draw_banner(benchmark::State& state) {
  shell_state_reset();
  test_console_start();
  shell.random_state = 0x4E38220C;
  unsigned char buffer[work_buffer_size];
  for (auto _ : state) {
    draw_banner(buffer, 0x1E);
    benchmark::DoNotOptimize(buffer);
  }
  shell_state_reset();
}
BENCHMARK(BM_draw_banner);

}  // namespace
