// The exit-code protocol's rules by table: what a run status asks for, what an id makes of an
// item, and the -e word built and taken apart again.
#include "chain/protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/spawn.h"

namespace {

TEST(Protocol, RunStatusGivesTheStep) {
  const struct {
    int status;
    chain_step step;
  } cases[] = {
      {run_not_started, step_done},
      {0, step_done},
      {1, step_hand_over},
      {98, step_hand_over},
      {chain_request_status, step_request},
      {100, step_hand_over},
      {chain_id_bound - 1, step_hand_over},
      {run_status_interrupted, step_done},  // Ctrl-C or Ctrl-\ ends the step as 0 does
      {chain_id_bound + 1, step_again},
      {run_status_signal_base + 15, step_again},
  };
  for (const auto& c : cases) EXPECT_EQ(c.step, chain_step_of(c.status)) << c.status;
}

TEST(Protocol, IdGivesTheClass) {
  const struct {
    int id;
    chain_id_class cls;
    int aware;
  } cases[] = {
      {0, id_quit, 0},     {1, id_chain_aware, 1}, {98, id_chain_aware, 1},
      {99, id_request, 1}, {100, id_plain, 0},     {chain_id_bound - 1, id_plain, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cls, chain_id_class_of(c.id)) << c.id;
    EXPECT_EQ(c.aware, chain_aware(c.id)) << c.id;
  }
}

TEST(Protocol, ChainWordIsBuiltAndReadBack) {
  const struct {
    int again, chained;
    const char* path;
    const char* word;
    int digit;
  } cases[] = {
      {0, 0, "/tmp/x", "-e0/tmp/x", 0},
      {0, 1, "ex", "-e1ex", chain_digit_chained},
      {1, 0, "ex", "-e2ex", chain_digit_again},
      {1, 1, "/a b/c", "-e3/a b/c", chain_digit_again + chain_digit_chained},
  };
  for (const auto& c : cases) {
    std::string word = chain_word(c.again, c.chained, c.path);
    EXPECT_EQ(c.word, word);
    int digit = -1;
    std::string path;
    ASSERT_EQ(1, chain_word_parse(word.c_str(), &digit, &path)) << word;
    EXPECT_EQ(c.digit, digit) << word;
    EXPECT_EQ(c.path, path) << word;
  }
  // Not a chain word: another option, a digit out of range, no path.
  for (const char* bad : {"", "-e", "-e1", "-x1ex", "-e4ex", "-e/ex", "e1ex"}) {
    int digit = -1;
    std::string path = "kept";
    EXPECT_EQ(0, chain_word_parse(bad, &digit, &path)) << bad;
  }
}

}  // namespace
