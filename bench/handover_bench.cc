// One hand-over through the runner against a bare posix_spawn + waitpid of the same programs.
//
// Both loops run a chain of 1000 hand-overs between two tiny programs (tests/programs/tiny_child):
// item 5 exits 7 a thousand times, item 7 exits 0 at once, so each hand-over is two children.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chain/runner.h"
#include "menu/menu_item.h"
#include "shell/shell_state.h"

extern char** environ;

namespace {

constexpr int chain_length = 1000;

// The test programs sit beside the bench directory in the build tree.
std::string programs_dir() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : ".";
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../test-programs";
}

struct chain_setup {
  std::string programs = programs_dir();
  std::string counter = "/tmp/vurudoza-bench-counter-" + std::to_string(getpid());
  std::string exchange = "/tmp/vurudoza-bench-exchange-" + std::to_string(getpid());

  chain_setup() {
    std::string path = programs + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
  }
  ~chain_setup() {
    std::remove(counter.c_str());
    std::remove(exchange.c_str());
  }
  void reset_counter() const { std::remove(counter.c_str()); }
  // The first program's runs: the chain's hand-overs plus its final run.
  long runs() const {
    FILE* f = std::fopen(counter.c_str(), "r");
    long n = -1;
    if (f && std::fscanf(f, "%ld", &n) != 1) n = -1;
    if (f) std::fclose(f);
    return n;
  }
};

void bm_handover_through_runner(benchmark::State& state) {
  chain_setup setup;
  std::string first = "tiny_child " + setup.counter + " " + std::to_string(chain_length) + " 7";
  std::string second = "tiny_child";
  menu_item a, b;
  a.id = 5;
  a.command = first.data();
  b.id = 7;
  b.command = second.data();
  a.next = a.prev = &b;
  b.next = b.prev = &a;
  for (auto _ : state) {
    setup.reset_counter();
    chain_choice choice;
    choice.exchange_path = setup.exchange;
    run_item(&choice, &a);
    if (setup.runs() != chain_length + 1) state.SkipWithError("the chain did not run in full");
  }
  state.SetItemsProcessed(state.iterations() * chain_length);
}

int spawn_and_wait(const std::string& path, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void bm_handover_bare_spawn(benchmark::State& state) {
  chain_setup setup;
  std::string prog = setup.programs + "/tiny_child";
  std::string word = "-e0" + setup.exchange;
  for (auto _ : state) {
    setup.reset_counter();
    while (spawn_and_wait(prog, {prog, setup.counter, std::to_string(chain_length), "7", word}) ==
           7)
      spawn_and_wait(prog, {prog, word});
    if (setup.runs() != chain_length + 1) state.SkipWithError("the chain did not run in full");
  }
  state.SetItemsProcessed(state.iterations() * chain_length);
}

// A chain takes over a second, so a few repetitions and their median say more than one run.
BENCHMARK(bm_handover_through_runner)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(bm_handover_bare_spawn)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
