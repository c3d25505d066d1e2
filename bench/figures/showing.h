// The screen of one showing (start picture and menu box), drawn in-process, and the reference
// encoding its output bytes are measured against.
#pragma once
#include <cstddef>
#include <string>

struct showing_reference {
  size_t glyph_bytes = 0;   // UTF-8 bytes of the cells that differ from the blank screen
  size_t runs = 0;          // horizontal runs of such cells
  size_t minimal = 0;       // the reference encoding, in bytes (see BENCHMARKS.md)
  size_t full_repaint = 0;  // what the shell's own flush sends for it onto an unknown screen
};

// Starts as the shell does on the menu file and draws its showing on the test console, and
// prices it for an xterm-256color terminal in UTF-8. The exchange file is made in the current
// directory and removed again; a missing or empty menu ends the program.
showing_reference showing_reference_for(const std::string& menu_path);
