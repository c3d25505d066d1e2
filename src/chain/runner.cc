// Running an item's command and following the hand-overs its program asks for.
#include "chain/runner.h"

#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "chain/protocol.h"
#include "chain/run_report.h"
#include "chain/slot_file.h"
#include "menu/text.h"
#include "platform/dos.h"
#include "platform/spawn.h"
#include "platform/trace_sink.h"

namespace {

constexpr int word_table_size = 64;

// Keeps the choice's depth and the path of nested items right on every way out of run_item.
struct depth_guard {
  depth_guard(chain_choice* c, menu_item* item) : choice(c) {
    choice->path[choice->depth++] = item;
  }
  ~depth_guard() { choice->path[--choice->depth] = nullptr; }
  chain_choice* choice;
};

// The runs of one choice share one setting of the wait's signals, from the chosen item's first
// run to its last (runs_begin): the nested runs of a hand-over are inside it.
struct runs_guard {
  explicit runs_guard(bool outermost) : on(outermost) {
    if (on) runs_begin();
  }
  ~runs_guard() {
    if (on) runs_end();
  }
  bool on;
};

// One program run, as the runner judges it afterwards.
struct program_run {
  int status = 0;
  int error = 0;  // why it did not start (errno)
  int64_t ended_us = 0;
  int64_t took_us = 0;
  std::string word;  // the program word as run
};

bool has_word(const char* text) {
  for (; *text; ++text)
    if (!is_blank(static_cast<unsigned char>(*text))) return true;
  return false;
}

bool same_folded(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (fold_upper(static_cast<unsigned char>(*a)) != fold_upper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The words after the program word are joined with single spaces and taken apart again at
// spaces, as a command tail would be: quotes group words for the shell only.
void add_tail_words(char** words, int count, std::vector<std::string>* args) {
  std::string tail;
  for (int i = 1; i < count; ++i) {
    tail += ' ';
    tail += words[i];
  }
  size_t at = 0;
  while (at < tail.size()) {
    size_t space = tail.find(' ', at);
    if (space == std::string::npos) space = tail.size();
    if (space > at) args->emplace_back(tail, at, space - at);
    at = space + 1;
  }
}

// Splits text and runs it, with extra (when given) as one more argument of its own, so a
// path with spaces in it still reaches the program as one word.
int run_words(chain_choice* choice, const char* text, const std::string* extra,
              int* start_error = nullptr, std::string* ran = nullptr) {
  std::string area = text;
  char* words[word_table_size];
  // A line of more words than the table holds keeps the rest of the line in the last entry,
  // which the split at spaces below hands on word by word.
  int count = split_words(area.data(), words, word_table_size);
  if (count < 1) return run_no_words;
  cut_extension(words[0]);
  if (ran) *ran = words[0];
  std::vector<std::string> args;
  args.emplace_back(words[0]);
  add_tail_words(words, count, &args);
  if (extra) args.push_back(*extra);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_and_wait(words[0], argv.data(), &choice->lookups, start_error);
}

// Tells the program whether it runs inside a chain (chain_env_name), touching the environment
// only when that changes.
void mark_inside_chain(bool inside) {
  const char* now = getenv(chain_env_name);
  bool marked = now && now[0] == '1' && !now[1];
  if (inside && !marked) setenv(chain_env_name, "1", 1);
  if (!inside && now) unsetenv(chain_env_name);
}

// Runs text (with extra, as run_words) and times it by the choice's clock.
program_run run_program(chain_choice* choice, const char* text, const std::string* extra,
                        bool inside_chain) {
  mark_inside_chain(inside_chain);
  program_run r;
  int64_t start = choice->clock_us();
  r.status = run_words(choice, text, extra, &r.error, &r.word);
  r.ended_us = choice->clock_us();
  r.took_us = r.ended_us - start;
  return r;
}

// The run's line in the trace, when there is one.
void trace_run(chain_choice* choice, const menu_item& item, const program_run& r, int digit,
               bool request, run_next next, int arg = 0) {
  if (!trace_sink_on(choice->trace)) return;
  run_ending how{r.status, r.error, request};
  const char* word = request ? choice->request.c_str() : r.word.c_str();
  trace_sink_write(choice->trace, run_trace_line(item, word, digit, how, next, arg));
}

// Keeps the words for a run that went wrong, for the menu to show.
void note_failure(chain_choice* choice, const menu_item& item, const program_run& r, bool request,
                  bool failure_status) {
  std::string notice = run_notice(item, {r.status, r.error, request}, failure_status);
  if (!notice.empty()) choice->notice = notice;
}

// A Ctrl+C that ended this run, the second within the window.
bool interrupted_twice(chain_choice* choice, const program_run& r) {
  return r.status == run_status_interrupted &&
         second_interrupt(&choice->last_interrupt_us, r.ended_us);
}

// Where a step that is done goes: the menu from the chosen item, else the item that handed over.
run_next done_next(const chain_choice& choice) {
  return choice.depth > 1 ? next_back : next_menu;
}
int caller_id(const chain_choice& choice) {
  return choice.depth > 1 ? choice.path[choice.depth - 2]->id : 0;
}

// The end of a step: the trace says where it goes, and a second Ctrl+C stops the choice.
int step_ends(chain_choice* choice, const menu_item& item, const program_run& r, int digit) {
  bool twice = interrupted_twice(choice, r);
  trace_run(choice, item, r, digit, false, twice ? next_stop_interrupts : done_next(*choice),
            caller_id(*choice));
  return twice ? run_interrupted_twice : r.status;
}

// The first item after item, in ring order, with this id; nullptr when there is none.
menu_item* find_other(menu_item* item, int id) {
  for (menu_item* p = item->next; p && p != item; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

// Counts an item's runs that end fast and reach no item, in a row (*count); 1 when the count
// has reached run_fast_failures, so the choice stops.
int fails_fast_again(int* count, int64_t took_us, bool reaches_item) {
  *count = !reaches_item && took_us <= run_fast_us ? *count + 1 : 0;
  return *count >= run_fast_failures;
}

// A nested run's result that ends every run around it at once.
bool ends_the_choice(int status) {
  return status == run_no_words || status == run_stopped || status == run_interrupted_twice;
}

// What a hand-over (or a signal) leads to, for the trace.
run_next after_status(chain_step step, const menu_item* other, bool nests, bool own_id) {
  if (nests) return next_hand_over;
  if (own_id) return next_again_own_id;
  if (step == step_again) return next_again;
  return other ? next_again_bound : next_again_no_item;
}

}  // namespace

int second_interrupt(int64_t* last_us, int64_t now_us) {
  bool second = *last_us != run_no_interrupt && now_us - *last_us <= run_interrupt_window_us;
  *last_us = now_us;
  return second;
}

int64_t chain_clock_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// A batch file's name runs the program of the same base name: any other extension than
// .exe or .com is cut. Only the file's own name has one: a dot in a directory name is no
// extension, so it never changes which program runs.
void cut_extension(char* word) {
  char* dot = nullptr;
  for (char* p = word; *p; ++p) {
    if (*p == '/') dot = nullptr;
    if (*p == '.') dot = p;
  }
  if (dot && !same_folded(dot, ".exe") && !same_folded(dot, ".com")) *dot = 0;
}

int run_item(chain_choice* choice, menu_item* item) {
  depth_guard depth(choice, item);
  runs_guard runs(choice->depth == 1);
  int again = 0;
  int fast_failures = 0;  // this item's runs in a row that ended fast and reached no item
  for (;;) {
    // A command of only blanks has nothing to run, just as an empty one.
    if (!item->command || !has_word(item->command)) return 0;
    bool inside = choice->depth > 1;
    if (!chain_aware(item->id)) {
      program_run r = run_program(choice, item->command, nullptr, inside);
      note_failure(choice, *item, r, false, true);
      return step_ends(choice, *item, r, run_no_digit);
    }
    int digit = chain_digit(again, choice->chained);
    std::string extra = chain_word(again, choice->chained, choice->exchange_path);
    program_run r = run_program(choice, item->command, &extra, inside);
    if (r.status == run_no_words) return r.status;
    note_failure(choice, *item, r, false, false);
    chain_step step = chain_step_of(r.status);
    if (step == step_done) return step_ends(choice, *item, r, digit);
    choice->chained = 1;
    if (step == step_request) {
      if (!read_request(choice)) {
        choice->chained = 0;
        // No request to run reaches nothing, as an id no item has.
        if (fails_fast_again(&fast_failures, r.took_us, false)) {
          choice->notice = run_stop_notice(*item, r.status);
          trace_run(choice, *item, r, digit, false, next_stop_fast);
          return run_stopped;
        }
        trace_run(choice, *item, r, digit, false, next_again_no_request,
                  chain_digit(again, choice->chained));
        continue;
      }
      fast_failures = 0;
      trace_run(choice, *item, r, digit, false, next_request);
      program_run q = run_program(choice, choice->request.c_str(), nullptr, true);
      if (q.status == run_no_words) {
        trace_run(choice, *item, q, run_no_digit, true, next_fatal);
        return run_no_words;
      }
      note_failure(choice, *item, q, true, true);
      again = 1;
      if (interrupted_twice(choice, q)) {
        trace_run(choice, *item, q, run_no_digit, true, next_stop_interrupts);
        return run_interrupted_twice;
      }
      trace_run(choice, *item, q, run_no_digit, true, next_again,
                chain_digit(again, choice->chained));
      continue;
    }
    menu_item* other = step == step_hand_over ? find_other(item, r.status) : nullptr;
    // At the depth bound a hand-over is treated like one to an id no item has, so the chain
    // goes on without nesting deeper, and counts as such toward the stop.
    bool nests = other && choice->depth < run_depth_limit;
    // Its own id, with no other item of it, is the way to ask to be run again: never a failure.
    bool own_id = step == step_hand_over && !other && r.status == item->id;
    again = 1;
    run_next next = after_status(step, other, nests, own_id);
    if (own_id) {
      fast_failures = 0;
    } else if (fails_fast_again(&fast_failures, r.took_us, nests)) {
      choice->notice = run_stop_notice(*item, r.status);
      trace_run(choice, *item, r, digit, false, next_stop_fast);
      return run_stopped;
    }
    trace_run(choice, *item, r, digit, false, next,
              nests ? other->id : chain_digit(again, choice->chained));
    if (nests) {
      int nested = run_item(choice, other);
      if (ends_the_choice(nested)) return nested;
    }
  }
}

int run_command_line(chain_choice* choice, const char* text) {
  return run_words(choice, text, nullptr);
}

int read_request(chain_choice* choice) {
  // Only a file of the user's own, never one a link points to: whoever could put either there
  // would choose the command the shell runs next.
  int handle = slot_open(choice->exchange_path.c_str(), dos_open_own, &choice->slot_header);
  if (handle < 0) return 0;
  // One byte past the bound tells a request that fits from one that does not.
  char area[chain_request_limit + 1];
  int ok = slot_read(handle, choice->slot_header, chain_request_slot, area, sizeof area);
  size_t got = choice->slot_header.lengths[chain_request_slot - 1];
  if (got > sizeof area) got = sizeof area;
  std::string text;
  if (ok && chain_request_take(area, got, &text) == request_too_long) ok = 0;
  choice->request = ok ? text : std::string();
  dos_close(handle);
  return ok;
}
