// A console grid and an emulated terminal fed with what the grid's flush sends.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "pty_harness.h"
#include "term/caps.h"
#include "term/glyph.h"
#include "term/grid.h"

struct grid_fixture : testing::Test {
  console_state con;
  term_grid grid;
  term_caps caps = term_caps_ansi();
  pty_session screen;

  void SetUp() override { pty_screen_only(&screen, 25, 80); }

  // One flush: what it sends, fed to the emulated terminal.
  std::string flush(glyph_mode mode = glyph_utf8) {
    std::string out;
    grid_render(&grid, con, caps, mode, &out);
    pty_feed(&screen, out);
    return out;
  }

  void clear(int attr) {
    con.border = (attr >> 4) & 0x0F;
    con.clear_attr = attr;
    for (screen_cell& c : con.cells) c = {' ', static_cast<unsigned char>(attr)};
  }

  void put(int row, int col, const char* text, int attr) {
    for (int i = 0; text[i]; ++i)
      con.cells[row * screen_cols + col + i] = {static_cast<unsigned char>(text[i]),
                                                static_cast<unsigned char>(attr)};
  }
};
