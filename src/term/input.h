// The input queue: bytes as they arrive, with their arrival time, turned into PC key values
// and mouse reports.
// No descriptors and no clock: the terminal reads, tells the time and acts on what comes out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "term/key_decode.h"

// How long an Escape waits for the rest of a sequence: terminals send one in a single write,
// so a pause this long means the user pressed Escape alone.
constexpr int64_t input_escape_wait_us = 25000;

struct input_queue {
  unsigned char pending[512];  // bytes taken but not yet turned into keys
  size_t pending_n = 0;
  int64_t last_byte_us = 0;     // when the newest pending byte came
  size_t ahead_left = 0;        // bytes typed before the take-over that are still to come
  bool pending_ahead = false;   // every pending byte was typed before the take-over
  bool ahead_lf_is_cr = false;  // the cooked terminal turned Enter's CR into LF before then
  int ready_key = -1;           // a key decoded ahead (input_keep), for the next input_key
  bool ended = false;           // end of input or hang-up: every key is Escape from now on
};

// Empties the queue. typed_ahead bytes were typed before the take-over, through the cooked
// terminal; lf_is_cr says that terminal turned carriage returns into line feeds (ICRNL
// without INLCR), so a line feed among them is Enter.
void input_reset(input_queue* q, size_t typed_ahead, bool lf_is_cr);
// How many more bytes input_take accepts now (0 while the queue is full).
size_t input_room(const input_queue& q);
// Takes n bytes (at most input_room) that arrived at now_us.
void input_take(input_queue* q, const unsigned char* bytes, size_t n, int64_t now_us);
// Nothing more will come (end of file, hang-up).
void input_end(input_queue* q);
// The next key at now_us: a kept key first, else the next complete key in the pending bytes.
// A mouse report among them comes back as its mouse_value, like a key.
// An Escape (or a cut-off sequence) that may still be the start of a longer key settles only
// once input_escape_wait_us has passed since the newest byte, input has ended, or it is the
// last of the bytes typed ahead. Returns -1 while no key is complete; once input has ended and
// the pending bytes are used up, Escape. Ctrl+Z comes back like any key: the caller stops.
int input_key(input_queue* q, const key_table& keys, int64_t now_us);
// Drops every complete mouse report among the pending bytes, and a kept one, leaving the other
// bytes as they were, in order. Returns 1 when the pending bytes end in an unfinished sequence
// (it may be a report whose rest is on its way), else 0.
int input_drop_mouse(input_queue* q, const key_table& keys);
// Keeps key (from input_key; -1 for none) to be the next input_key.
void input_keep(input_queue* q, int key);
// 1 when a key is kept, else 0.
int input_kept(const input_queue& q);
// 1 when a key is on its way: kept, being typed (bytes pending) or input ended; else 0.
int input_waiting(const input_queue& q);
// How long from now_us to wait for more bytes before input_key settles what is pending:
// -1 when nothing is pending (wait for the next byte without end), else 0 or more.
int64_t input_wait_us(const input_queue& q, int64_t now_us);
