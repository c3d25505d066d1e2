// Hostile files: huge, binary and cut-up menu files, damaged exchange files, and requests full
// of control bytes and shell metacharacters, which must reach the program as plain words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chain/protocol.h"
#include "clean_shell.h"
#include "menu/menu_file.h"
#include "menu/menu_item.h"
#include "menu_text.h"
#include "shell_session.h"

namespace {

constexpr size_t ten_mb = 10u << 20;

// Bytes from a fixed-seed generator: the same noise on every run.
std::string noise(size_t n, uint32_t seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

std::string repeat(const std::string& piece, size_t total) {
  std::string out;
  out.reserve(total + piece.size());
  while (out.size() < total) out += piece;
  return out;
}

// The ring is whole and every item within the limits of a menu.
void expect_sound_ring(const menu_file& menu) {
  int count = 0;
  menu_item* first = menu.first;
  menu_item* item = first;
  do {
    EXPECT_EQ(item, item->next->prev);
    EXPECT_GE(item->id, 0);
    EXPECT_LE(item->id, 255);
    EXPECT_LE(std::strlen(item->label), static_cast<size_t>(menu_label_limit));
    item = item->next;
    ASSERT_LE(++count, menu_max_items);
  } while (item != first);
  EXPECT_EQ(menu.item_count, count);
}

}  // namespace

TEST(HostileMenuFile, WhatIsLoadedFromHugeBinaryAndCutUpFiles) {
  static const struct {
    const char* what;
    std::string text;
    std::string labels;  // "" when the menu has no commands
  } cases[] = {
      {"10 MB of blank lines between two items",
       "1 \"First\" a\n" + repeat("\r\n \t \n", ten_mb) + "2 \"Last\" b\n", "First|Last"},
      {"a 10 MB line without a line end, read in 132-byte one-word pieces",
       std::string(ten_mb, 'x') + "\n3 \"After\" c\n", "After"},
      {"10 MB of item lines: the first 15 only", repeat("7 \"Item\" cmd\n", ten_mb),
       "Item|Item|Item|Item|Item|Item|Item|Item|Item|Item|Item|Item|Item|Item|Item"},
      {"a NUL byte ends its line's text", std::string("1 \"A\0hidden\" x\n2 \"B\" y\n", 23), "A|B"},
      {"0x1A in the middle ends the file there", "1 \"A\" x\n2 \"B\x1a\" y\n3 \"C\" z\n", "A|B"},
      {"only NUL bytes", std::string(4096, '\0'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_clean_shell();
    menu_file menu;
    int rc = load_menu_text(c.text, &menu);
    if (c.labels.empty()) {
      EXPECT_EQ(menu_no_commands, rc);
      continue;
    }
    ASSERT_EQ(menu_loaded, rc);
    expect_sound_ring(menu);
    EXPECT_EQ(c.labels, ring_labels(menu.first));
    release_menu(menu.first);
  }
}

TEST(HostileMenuFile, BinaryNoiseGivesASoundRingOrNoCommands) {
  int rings = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    start_clean_shell();
    // No end mark, so all of it is read; blanks and line feeds often enough for lines of
    // several words, some of which begin with a digit.
    std::string text = noise(64 * 1024, seed);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\x1a') text[i] = 'x';
      if (i % 41 == 0) text[i] = '\n';
      if (i % 41 == 1) text[i] = static_cast<char>('0' + i % 10);
      if (i % 7 == 3) text[i] = ' ';
    }
    menu_file menu;
    int rc = load_menu_text(text, &menu);
    if (rc != menu_loaded) {
      EXPECT_EQ(menu_no_commands, rc);
      continue;
    }
    expect_sound_ring(menu);
    release_menu(menu.first);
    ++rings;
  }
  EXPECT_GT(rings, 0) << "the noise never made an item: the test shows nothing";
}

using HostileFiles = ShellSession;

// The whole shell reads a 10 MB menu file from disk and shows what it holds.
TEST_F(HostileFiles, TenMegabyteMenuFileOnDisk) {
  write_menu(repeat("\n", ten_mb) + "5 \"Deep\" \"scripted_child d\"\n" + noise(65536, 7));
  start();
  ASSERT_TRUE(wait_menu("Deep")) << pty_screen(&s);
  escape_ends_cleanly();
}

// Exchange files that lie about their slot, or that another account put there: each is refused
// or read as far as it holds, the item runs again, and nothing else runs.
TEST_F(HostileFiles, DamagedExchangeFilesAreRefusedOrReadWithinBounds) {
  static const struct {
    const char* what;
    std::string plan;      // for the first run of c; the second exits 0
    std::string expected;  // the log, with @ for the -e word's path
    bool shared = false;   // the shell runs in a directory anybody may write (0777)
  } cases[] = {
      {"offset past the end", "slot 100000 5", "c [-e0@]\nc [-e0@]\n"},
      {"length 65535 with the file ending inside the slot", "slot 386 65535 scripted_child q",
       "c [-e0@]\nc [-e0@]\n"},
      {"length 65535 and more than the request's bound there: refused whole",
       "slot 386 65535 scripted_child q" + std::string(chain_request_limit, ' '),
       "c [-e0@]\nc [-e0@]\n"},
      {"length 300 and 300 bytes there: taken whole",
       "slot 386 300 scripted_child q" + std::string(283, ' ') + "z",
       "c [-e0@]\nq [z]\nc [-e3@]\n"},
      {"the slot overlapping the header: its first byte names no program", "slot 0 386",
       "c [-e0@]\nc [-e3@]\n"},
      {"a FIFO in place of the file: refused at once, not waited on", "fifo",
       "c [-e0@]\nc [-e0@]\n"},
      {"a request of 100 words, more than the word table holds",
       "write scripted_child w" + repeat(" a", 200),
       "c [-e0@]\nw " + repeat("[a]", 300) + "\nc [-e3@]\n"},
      {"replaced by another account's file", "foreign scripted_child planted",
       "c [-e0@]\nc [-e0@]\n", true},
      {"replaced by another account's link to a file of the user's",
       "foreignlink scripted_child planted", "c [-e0@]\nc [-e0@]\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only root can give a file to another account.
    if (c.shared && geteuid() != 0) continue;
    unlink(log_path.c_str());
    chmod(dir.c_str(), c.shared ? 0777 : 0700);
    write_menu("5 \"Chain\" \"scripted_child c\"\n", "c 1 99 " + c.plan + "\n");
    start();
    ASSERT_TRUE(wait_menu("Chain"));
    ASSERT_EQ(1u, exchange_file_paths().size());
    std::string path = exchange_file_paths()[0];
    pty_send(&s, "\r");
    std::string expected = c.expected;
    for (size_t at = 0; (at = expected.find('@', at)) != std::string::npos; at += path.size())
      expected.replace(at, 1, path);
    ASSERT_TRUE(wait_log(expected)) << log();
    ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
    EXPECT_EQ(expected, log());
    escape_ends_cleanly();
  }
}

// A request is split into words and run directly: nothing in it is seen by a command shell.
TEST_F(HostileFiles, RequestWithShellMetacharactersAndControlBytesIsOnlyWords) {
  write_menu("5 \"Chain\" \"scripted_child c\"\n",
             "c 1 99 write scripted_child m a;b $(touch pwned) `touch pwned2` |c >out &d 'q' "
             "\"r\" * ~ \x01\x7f\x1b[31m\n");
  start();
  ASSERT_TRUE(wait_menu("Chain"));
  std::string path = dir + "/" + exchange_files().at(0);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("c [-e3")) << log();
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  EXPECT_EQ("c [-e0" + path +
                "]\nm [a;b][$(touch][pwned)][`touch][pwned2`][|c][>out][&d]['q'][r][*][~]"
                "[\x01\x7f\x1b[31m]\nc [-e3" +
                path + "]\n",
            log());
  escape_ends_cleanly();
  EXPECT_EQ((std::vector<std::string>{"log", "menu.asc", "plan"}), list_dir(dir));
}

// A child that leaves, where the exchange file was, a FIFO that a process of its own keeps open
// for writing, or a link to the terminal: neither is read (a read would wait for ever, or take
// the user's keys), so the item runs again as after an unreadable request, its program gets the
// line typed for it, and SIGTERM still ends the shell at once.
TEST_F(HostileFiles, ExchangeFileThatWouldKeepTheShellWaitingIsNotRead) {
  static const char* const ops[] = {"heldfifo", "ttylink"};
  for (const char* op : ops) {
    SCOPED_TRACE(op);
    unlink(log_path.c_str());
    write_menu("5 \"Chain\" \"scripted_child c\"\n",
               std::string("c 1 99 ") + op + "\nc 1 0 readline\nc 1 0 readline\n");
    start();
    ASSERT_TRUE(wait_menu("Chain"));
    std::string path = dir + "/" + exchange_files().at(0);
    pty_send(&s, "\r");
    std::string twice = "c [-e0" + path + "]\nc [-e0" + path + "]\n";
    ASSERT_TRUE(wait_log(twice) && pty_wait_until(&s, [&] { return terminal_cooked(s); })) << log();
    pty_send(&s, "typed\r");
    ASSERT_TRUE(wait_log("c: read=typed\n")) << log();
    ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("c [-e0" + path + "]\nc: read=typed\nc [-e0") &&
                pty_wait_until(&s, [&] { return terminal_cooked(s); }))
        << log();
    kill(s.pid, SIGTERM);
    // At once: the bound is only there to tell a hang from an end.
    ASSERT_TRUE(pty_wait_exit(&s, 1000)) << "still running";
    expect_ended_by(SIGTERM);
  }
}

// A menu file that is a FIFO whose writer never writes, or the terminal itself, keeps the
// shell reading; a terminating signal still ends it at once, with nothing left behind.
TEST_F(HostileFiles, MenuFileThatKeepsTheShellReadingStillEndsOnASignal) {
  std::string fifo = dir + "/menu-fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  static const struct {
    const char* menu;
    int sig;
  } cases[] = {{"menu-fifo", SIGTERM},
               {"menu-fifo", SIGHUP},
               {"/dev/tty", SIGTERM},
               {"/dev/tty", SIGHUP},
               {"/dev/tty", SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menu << " " << c.sig);
    start(options({c.menu}));
    ASSERT_TRUE(wait_sleeping(s.pid, 5000));
    kill(s.pid, c.sig);
    ASSERT_TRUE(pty_wait_exit(&s, 1000)) << "still reading";
    expect_ended_by(c.sig);
  }
  close(writer);
}
