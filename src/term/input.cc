// The input queue: typed-ahead accounting, the lone-Escape wait and keys split across reads.
#include "term/input.h"

#include <algorithm>
#include <cstring>

#include "platform/keys.h"

namespace {

// The first key or mouse report (as its mouse_value) in the pending bytes, dropping what means
// nothing; -1 when the bytes left are only the start of one (or there are none).
int decode_pending(input_queue* q, const key_table& keys, bool timed_out) {
  while (q->pending_n > 0) {
    int key = 0;
    size_t used = 0;
    mouse_report m;
    int rc = decode_key(q->pending, q->pending_n, &key, &used, &keys, timed_out, &m);
    if (rc == decode_need_more || used == 0) return -1;
    std::memmove(q->pending, q->pending + used, q->pending_n - used);
    q->pending_n -= used;
    if (rc == decode_ok) return key;
    if (rc == decode_mouse) return mouse_value(m);
  }
  return -1;
}

}  // namespace

void input_reset(input_queue* q, size_t typed_ahead, bool lf_is_cr) {
  *q = input_queue{};
  q->ahead_left = typed_ahead;
  q->ahead_lf_is_cr = lf_is_cr;
}

size_t input_room(const input_queue& q) {
  return sizeof q.pending - q.pending_n;
}

void input_take(input_queue* q, const unsigned char* bytes, size_t n, int64_t now_us) {
  n = std::min(n, input_room(*q));
  if (n == 0) return;
  unsigned char* to = q->pending + q->pending_n;
  std::memcpy(to, bytes, n);
  // Bytes typed before the take-over went through the cooked terminal, which turned Enter's
  // carriage return into a line feed: give Enter back. They were typed whole, so an Escape among
  // them that ends them has no rest of a sequence still to come.
  size_t old = std::min(n, q->ahead_left);
  if (q->pending_n == 0) q->pending_ahead = true;
  if (old < n) q->pending_ahead = false;
  for (size_t i = 0; i < old && q->ahead_lf_is_cr; ++i)
    if (to[i] == '\n') to[i] = '\r';
  q->ahead_left -= old;
  q->pending_n += n;
  q->last_byte_us = now_us;
}

void input_end(input_queue* q) {
  q->ended = true;
}

int input_key(input_queue* q, const key_table& keys, int64_t now_us) {
  if (q->ready_key >= 0) {
    int key = q->ready_key;
    q->ready_key = -1;
    return key;
  }
  int key = decode_pending(q, keys, false);
  bool waited = q->ended || now_us - q->last_byte_us >= input_escape_wait_us ||
                (q->pending_ahead && q->ahead_left == 0);
  if (key < 0 && q->pending_n > 0 && waited) key = decode_pending(q, keys, true);
  if (key < 0 && q->ended && q->pending_n == 0) return key_escape;
  return key;
}

int input_drop_mouse(input_queue* q, const key_table& keys) {
  mouse_report m;
  if (mouse_from_value(q->ready_key, &m)) q->ready_key = -1;
  size_t at = 0, kept = 0;
  while (at < q->pending_n) {
    int key = 0;
    size_t used = 0;
    int rc = decode_key(q->pending + at, q->pending_n - at, &key, &used, &keys, false, &m);
    if (rc == decode_need_more || used == 0) break;
    if (rc != decode_mouse) std::memmove(q->pending + kept, q->pending + at, used);
    if (rc != decode_mouse) kept += used;
    at += used;
  }
  size_t tail = q->pending_n - at;
  std::memmove(q->pending + kept, q->pending + at, tail);
  q->pending_n = kept + tail;
  return tail > 0;
}

void input_keep(input_queue* q, int key) {
  q->ready_key = key;
}

int input_kept(const input_queue& q) {
  return q.ready_key >= 0;
}

int input_waiting(const input_queue& q) {
  return q.ready_key >= 0 || q.pending_n > 0 || q.ended;
}

int64_t input_wait_us(const input_queue& q, int64_t now_us) {
  if (q.pending_n == 0) return -1;
  return std::max<int64_t>(0, q.last_byte_us + input_escape_wait_us - now_us);
}
