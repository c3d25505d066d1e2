// The console's writing of text as characters: a label's clusters into cells, and the store
// of clusters that cells point to. Apart from the rest of the console, so that a program that
// never writes characters does not load Unicode's tables.
#include <algorithm>

#include "platform/console.h"
#include "platform/unicode.h"

namespace {

// The clusters cells point to: cluster k is points[starts[k] .. starts[k + 1]), for k below the
// console's count (console_reset empties the store by setting that to 0).
struct cluster_store {
  uint32_t points[cluster_store_points];
  uint16_t starts[cluster_store_max + 1];  // starts[0] is always 0
};
cluster_store store;

// The store's id for these code points, added when new; -1 when the store is full.
int store_cluster(const uint32_t* points, int count) {
  console_state& g = *console_for_writing();
  for (int k = 0; k < g.clusters; ++k) {
    const uint32_t* at = store.points + store.starts[k];
    if (store.starts[k + 1] - store.starts[k] == count && std::equal(points, points + count, at))
      return k;
  }
  int start = store.starts[g.clusters];
  if (g.clusters == cluster_store_max || start + count > cluster_store_points) return -1;
  std::copy(points, points + count, store.points + start);
  store.starts[++g.clusters] = static_cast<uint16_t>(start + count);
  return g.clusters - 1;
}

// The cell that shows cluster cl: ASCII as the byte it is in code page 437 too (so an ASCII
// label is drawn exactly as before), one code point as itself, more through the store.
screen_cell cell_for(const text_cluster& cl, int attr) {
  auto a = static_cast<unsigned char>(attr);
  bool wide = cl.width == 2;
  if (!cl.shown) return {static_cast<unsigned char>(unicode_unshown), a};
  uint32_t first = cl.points[0];
  if (cl.count == 1 && first >= 0x20 && first < 0x7F) return {first, a};
  if (cl.count > 1) {
    int id = store_cluster(cl.points, cl.count);
    if (id >= 0)
      return {static_cast<uint32_t>(id), a,
              static_cast<uint32_t>(wide ? cell_cluster_wide : cell_cluster)};
  }
  return {first, a, static_cast<uint32_t>(wide ? cell_wide : cell_char)};
}

}  // namespace

int write_chars(const char* s, size_t n, int columns, int attr) {
  console_state& g = *console_for_writing();
  if (n) ++g.changes;
  int used = 0;
  for (size_t at = 0; at < n;) {
    text_cluster cl;
    at += next_cluster(s + at, n - at, &cl);
    if (used + cl.width > columns || g.col + cl.width > screen_cols) break;
    screen_cell cell = cell_for(cl, attr);
    console_put(g.row, g.col, cell);
    if (cl.width == 2)
      console_put(g.row, g.col + 1, {0, static_cast<unsigned char>(attr), cell_wide_right});
    g.col += cl.width;
    used += cl.width;
  }
  return used;
}

const uint32_t* console_cluster(const console_state& g, unsigned id, int* count) {
  if (id >= static_cast<unsigned>(g.clusters)) {
    *count = 0;
    return nullptr;
  }
  *count = store.starts[id + 1] - store.starts[id];
  return store.points + store.starts[id];
}
