// Running an item's command and following the hand-overs its program asks for.
#include "shell/runner.h"

#include <string>
#include <vector>

#include "menu/text.h"
#include "platform/dos.h"
#include "platform/spawn.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"
#include "shell/slot_file.h"

namespace {

constexpr int word_table_size = 64;
constexpr int request_max = 256;  // bytes of slot 1 taken as the request

// Keeps shell.run_depth right on every way out of run_item.
struct depth_guard {
  depth_guard() { ++shell.run_depth; }
  ~depth_guard() { --shell.run_depth; }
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
int run_words(const char* text, const std::string* extra) {
  std::string area = text;
  char* words[word_table_size];
  // A line of more words than the table holds keeps the rest of the line in the last entry,
  // which the split at spaces below hands on word by word.
  int count = split_words(area.data(), words, word_table_size);
  if (count < 1) fatal_exit("wierd error - execit");
  cut_extension(words[0]);
  std::vector<std::string> args;
  args.emplace_back(words[0]);
  add_tail_words(words, count, &args);
  if (extra) args.push_back(*extra);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_and_wait(words[0], argv.data());
}

// The first item after item, in ring order, with this id; nullptr when there is none.
menu_item* find_other(menu_item* item, int id) {
  for (menu_item* p = item->next; p && p != item; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

}  // namespace

// A batch file's name runs the program of the same base name: any other extension than
// .exe or .com is cut, even when the last dot lies in a directory name.
void cut_extension(char* word) {
  char* dot = nullptr;
  for (char* p = word; *p; ++p)
    if (*p == '.') dot = p;
  if (dot && !same_folded(dot, ".exe") && !same_folded(dot, ".com")) *dot = 0;
}

int run_item(menu_item* item) {
  depth_guard depth;
  int again = 0;
  for (;;) {
    // A command of only blanks has nothing to run, just as an empty one.
    if (!item->command || !has_word(item->command)) return 0;
    int status;
    if (item->id < 100) {
      std::string extra = "-e";
      extra += static_cast<char>('0' + 2 * again + shell.chain_flag);
      extra += shell.exchange_path;
      status = run_words(item->command, &extra);
    } else {
      status = run_words(item->command, nullptr);
    }
    // Ctrl-C or Ctrl-\ ends the step as 0 does: a program that keeps failing can be left.
    if (item->id > 99 || status < 1 || status == run_status_interrupted) return status;
    shell.chain_flag = 1;
    if (status == 99) {
      if (!read_request()) {
        shell.chain_flag = 0;
        continue;
      }
      run_command_line(shell.request_buffer.c_str());
      again = 1;
      continue;
    }
    // A status above 256 is how the child ended, not an id. At the depth bound a hand-over is
    // treated like one to an id no item has, so the chain goes on without nesting deeper.
    if (status < 256 && shell.run_depth < run_depth_limit) {
      if (menu_item* other = find_other(item, status)) run_item(other);
    }
    again = 1;
  }
}

int run_command_line(const char* text) {
  return run_words(text, nullptr);
}

int read_request() {
  int handle = slot_open(shell.exchange_path.c_str(), 0);
  if (handle < 0) return 0;
  unsigned char area[request_max];
  int ok = slot_read(handle, 1, area, request_max);
  int got = shell.slot_header.lengths[0];
  if (got > request_max) got = request_max;
  int length = 0;
  while (ok && length < got && area[length] != 0) ++length;
  shell.request_buffer.assign(reinterpret_cast<const char*>(area), static_cast<size_t>(length));
  dos_close(handle);
  return ok;
}
