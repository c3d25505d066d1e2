// The words for a run: its trace line and the menu's notice.
#include "chain/run_report.h"

#include <cstdio>
#include <cstring>

#include "chain/protocol.h"
#include "chain/runner.h"
#include "platform/cp437.h"
#include "platform/spawn.h"

namespace {

// Code page 437 text as UTF-8 for the trace, with control characters shown as \xNN: a trace
// read on a terminal must not act on it.
std::string traced(const char* text) {
  std::string out;
  // The bytes are read as unsigned so that those from 0x80 up compare and convert as 128 to 255,
  // not as negative numbers. The loop ends at the first 0 byte, so text must not be null.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p == 0x7F) {
      char hex[8];
      // An Escape byte, 0x1B, comes out as the four characters \x1B, which with the closing 0 fit
      // in hex.
      std::snprintf(hex, sizeof hex, "\\x%02X", *p);
      out += hex;
      continue;
    }
    // Four bytes hold the longest UTF-8 sequence. No 0 byte is needed, as append takes the length
    // that utf8_encode returns.
    char bytes[4];
    out.append(bytes, static_cast<size_t>(utf8_encode(cp437_to_unicode(*p), bytes)));
  }
  return out;
}

// The two special values are tested before the signal range, so neither is ever printed as a bare
// number.
std::string ending_text(const run_ending& how) {
  if (how.status == run_not_started) {
    // Without an errno there is no reason to give, and strerror(0) would add a misleading one.
    return how.error ? std::string("cannot start: ") + std::strerror(how.error) : "cannot start";
  }
  if (how.status == run_status_interrupted) return "interrupted (Ctrl+C or Ctrl+\\)";
  if (how.status >= run_status_signal_base)
    return "signal " + std::to_string(how.status - run_status_signal_base);
  return "status " + std::to_string(how.status);
}

std::string next_text(run_next next, int arg) {
  std::string n = std::to_string(arg);
  // There is no default case, so a compiler that checks enum switches can point out a new run_next
  // value that has no words yet.
  switch (next) {
    case next_menu:
      return "back to the menu";
    case next_back:
      return "back to item " + n;
    case next_hand_over:
      return "hand over to item " + n;
    case next_again:
      return "run again with digit " + n;
    case next_again_no_item:
      return "no item has that id: run again with digit " + n;
    case next_again_own_id:
      return "its own id: run again with digit " + n;
    case next_again_bound:
      return "past the depth bound: run again with digit " + n;
    case next_again_no_request:
      return "no request to read: run again with digit " + n;
    case next_request:
      return "run the request";
    case next_stop_fast:
      return "stop the choice: " + std::to_string(run_fast_failures) + " fast failures";
    case next_stop_interrupts:
      return "stop the choice: Ctrl+C twice";
    case next_fatal:
      return "the request holds no word: the shell ends";
  }
  return "";
}

// The item as the notice names it: its label, or its id when the label is empty.
std::string named(const menu_item& item) {
  // The null test comes first because a menu item may carry no label at all.
  if (item.label && item.label[0]) return item.label;
  return "Item " + std::to_string(item.id);
}

}  // namespace

std::string run_trace_line(const menu_item& item, const char* word, int digit,
                           const run_ending& how, run_next next, int arg) {
  std::string line = how.request ? "request of item " : "item ";
  // A null label becomes an empty one, since traced reads its argument up to the 0 byte.
  line += std::to_string(item.id) + " \"" + traced(item.label ? item.label : "") + "\" ";
  line += traced(word);
  if (digit != run_no_digit) line += " -e" + std::to_string(digit);
  return line + ": " + ending_text(how) + "; " + next_text(next, arg);
}

std::string run_notice(const menu_item& item, const run_ending& how, bool failure_status) {
  // With failure_status false, a status of 7 gives no notice, but a signal or a failed start still
  // does. With it true, 7 is reported and 0 is not.
  bool failed = how.status == run_not_started || (how.status >= run_status_signal_base) ||
                (failure_status && how.status > 0 && how.status < run_status_interrupted);
  if (!failed) return "";
  std::string what = how.status >= run_status_signal_base
                         ? "ended by signal " + std::to_string(how.status - run_status_signal_base)
                     : how.status == run_not_started
                         ? ending_text(how)
                         : "ended with status " + std::to_string(how.status);
  return named(item) + (how.request ? ": its request " : ": ") + what;
}

// run_item calls this only after chain_step_of has sorted out statuses below 1 and interrupts, so
// a signal and a plain status are the only two forms needed.
std::string run_stop_notice(const menu_item& item, int status) {
  std::string last = status >= run_status_signal_base
                         ? "signal " + std::to_string(status - run_status_signal_base)
                         : "status " + std::to_string(status);
  return named(item) + ": stopped after " + std::to_string(run_fast_failures) + " fast failures (" +
         last + ")";
}
