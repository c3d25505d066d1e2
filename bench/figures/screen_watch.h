// An emulated 80x25 screen fed with a program's output, to see when every menu label shows.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct VTerm;

struct screen_watch {
  VTerm* vt = nullptr;
  std::vector<std::string> labels;  // all must be on screen at once
};

void screen_watch_open(screen_watch* w, int rows, int cols, const std::vector<std::string>& labels);
void screen_watch_close(screen_watch* w);
void screen_watch_feed(screen_watch* w, const char* bytes, size_t n);
// True when every label is on some row of the screen as it stands now.
bool screen_watch_all_shown(const screen_watch& w);
