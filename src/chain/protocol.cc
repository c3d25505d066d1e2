// The protocol's rules: id classes, what an exit code asks for, the request, the -e word.
#include "chain/protocol.h"

#include <cstring>

#include "menu/text.h"
#include "platform/spawn.h"

chain_id_class chain_id_class_of(int id) {
  if (id == 0) return id_quit;
  if (id == chain_request_status) return id_request;
  return chain_aware(id) ? id_chain_aware : id_plain;
}

chain_step chain_step_of(int run_status) {
  // Ctrl-C or Ctrl-\ ends the step as 0 does: a program that keeps failing can be left.
  if (run_status < 1 || run_status == run_status_interrupted) return step_done;
  if (run_status == chain_request_status) return step_request;
  return run_status < chain_id_bound ? step_hand_over : step_again;
}

chain_request_verdict chain_request_take(const char* bytes, size_t length, std::string* text) {
  constexpr size_t limit = chain_request_limit;
  size_t n = 0;
  while (n < length && n <= limit && bytes[n] != 0) ++n;
  if (n > limit) {
    text->clear();
    return request_too_long;
  }
  text->assign(bytes, n);
  for (char c : *text)
    if (!is_blank(static_cast<unsigned char>(c))) return request_runs;
  return request_no_word;
}

int chain_digit(int again, int chained) {
  return (again ? chain_digit_again : 0) + (chained ? chain_digit_chained : 0);
}

std::string chain_word(int again, int chained, const std::string& exchange_path) {
  std::string word = "-e";
  word += static_cast<char>('0' + chain_digit(again, chained));
  word += exchange_path;
  return word;
}

int chain_word_parse(const char* word, int* digit, std::string* path) {
  if (std::strncmp(word, "-e", 2) != 0 || word[2] < '0' || word[2] > '3' || !word[3]) return 0;
  *digit = word[2] - '0';
  *path = word + 3;
  return 1;
}
