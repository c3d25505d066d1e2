// Running an item's command and following the hand-overs its program asks for.
#include "chain/runner.h"

#include <time.h>

#include <string>
#include <vector>

#include "chain/protocol.h"
#include "chain/slot_file.h"
#include "menu/text.h"
#include "platform/dos.h"
#include "platform/spawn.h"

namespace {

constexpr int word_table_size = 64;

// Keeps the choice's depth right on every way out of run_item.
struct depth_guard {
  explicit depth_guard(chain_choice* c) : choice(c) { ++choice->depth; }
  ~depth_guard() { --choice->depth; }
  chain_choice* choice;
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
int run_words(chain_choice* choice, const char* text, const std::string* extra) {
  std::string area = text;
  char* words[word_table_size];
  // A line of more words than the table holds keeps the rest of the line in the last entry,
  // which the split at spaces below hands on word by word.
  int count = split_words(area.data(), words, word_table_size);
  if (count < 1) return run_no_words;
  cut_extension(words[0]);
  std::vector<std::string> args;
  args.emplace_back(words[0]);
  add_tail_words(words, count, &args);
  if (extra) args.push_back(*extra);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_and_wait(words[0], argv.data(), &choice->lookups);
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
  return status == run_no_words || status == run_stopped;
}

}  // namespace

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
  depth_guard depth(choice);
  int again = 0;
  int fast_failures = 0;  // this item's runs in a row that ended fast and reached no item
  for (;;) {
    // A command of only blanks has nothing to run, just as an empty one.
    if (!item->command || !has_word(item->command)) return 0;
    if (!chain_aware(item->id)) return run_words(choice, item->command, nullptr);
    std::string extra = chain_word(again, choice->chained, choice->exchange_path);
    int64_t start = choice->clock_us();
    int status = run_words(choice, item->command, &extra);
    int64_t took = choice->clock_us() - start;
    if (status == run_no_words) return status;
    chain_step step = chain_step_of(status);
    if (step == step_done) return status;
    choice->chained = 1;
    if (step == step_request) {
      if (!read_request(choice)) {
        choice->chained = 0;
        // No request to run reaches nothing, as an id no item has.
        if (fails_fast_again(&fast_failures, took, false)) return run_stopped;
        continue;
      }
      fast_failures = 0;
      if (run_command_line(choice, choice->request.c_str()) == run_no_words) return run_no_words;
      again = 1;
      continue;
    }
    menu_item* other = step == step_hand_over ? find_other(item, status) : nullptr;
    if (fails_fast_again(&fast_failures, took, other != nullptr)) return run_stopped;
    // At the depth bound a hand-over is treated like one to an id no item has, so the chain
    // goes on without nesting deeper.
    if (other && choice->depth < run_depth_limit) {
      int nested = run_item(choice, other);
      if (ends_the_choice(nested)) return nested;
    }
    again = 1;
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
