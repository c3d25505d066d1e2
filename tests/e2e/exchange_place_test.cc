// Where the exchange file lives: outside a trusted directory only where the user alone can
// write, and removed at exit from wherever its directory has been moved meanwhile.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell_session.h"

namespace {

struct ExchangePlace : ShellSession {
  std::string tmp;  // the shell's TMPDIR

  void SetUp() override {
    ShellSession::SetUp();
    tmp = make_temp_dir();
  }
  void TearDown() override {
    ShellSession::TearDown();
    remove_tree(tmp);
  }

  // The path of the -e word the first logged run received; "" when there is none.
  std::string logged_exchange_path() {
    std::string text = log();
    size_t at = text.find("[-e");
    size_t end = text.find(']', at);
    return at == std::string::npos || end == std::string::npos ? ""
                                                               : text.substr(at + 4, end - at - 4);
  }
};

struct stat stat_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

}  // namespace

// In a directory others may write, the file goes to the user's private runtime directory, or
// else to a directory of its own made under TMPDIR, which goes at exit with the file.
TEST_F(ExchangePlace, UntrustedDirectoryKeepsTheFileWhereOnlyTheUserCanWrite) {
  static const struct {
    const char* what;
    mode_t runtime_mode;
    bool runtime_theirs;
    bool runtime_set;
    bool in_runtime;  // else in a directory made under tmp
  } cases[] = {
      {"a private runtime directory", 0700, false, true, true},
      {"a runtime directory others may enter", 0755, false, true, false},
      {"another account's runtime directory", 0700, true, true, false},
      {"no runtime directory", 0700, false, false, false},
  };
  ASSERT_EQ(0, chmod(dir.c_str(), 0777));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.runtime_theirs && geteuid() != 0) continue;
    unlink(log_path.c_str());
    ASSERT_EQ(0, chmod(runtime.c_str(), c.runtime_mode));
    ASSERT_EQ(0, chown(runtime.c_str(), c.runtime_theirs ? 65534 : geteuid(), getegid()));
    write_menu("5 \"Probe\" \"scripted_child c\"\n", "c 1 0 probe\n");
    pty_options o = options();
    o.env.push_back("TMPDIR=" + tmp);
    if (!c.runtime_set) o.env.push_back("XDG_RUNTIME_DIR");
    start(o);
    ASSERT_TRUE(wait_menu("Probe")) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("c: exchange")) << log();
    std::string path = logged_exchange_path();
    EXPECT_EQ("c [-e0" + path + "]\nc: exchange size=0 mode=600\n", log());
    std::string place = path.substr(0, path.rfind('/'));
    EXPECT_TRUE(is_exchange_name(path.substr(place.size() + 1))) << path;
    if (c.in_runtime) {
      EXPECT_EQ(runtime, place);
    } else {
      EXPECT_EQ(tmp + "/vurudoza-", place.substr(0, tmp.size() + 10));
      struct stat st = stat_of(place);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(0700u, st.st_mode & 07777);
      EXPECT_EQ(geteuid(), st.st_uid);
    }
    EXPECT_EQ((std::vector<std::string>{"log", "menu.asc", "plan"}), list_dir(dir));
    ASSERT_TRUE(wait_menu("Probe"));
    escape_ends_cleanly();
    EXPECT_EQ(std::vector<std::string>{}, list_dir(tmp)) << "the directory made for it is gone";
    ASSERT_EQ(0, chown(runtime.c_str(), geteuid(), getegid()));
  }
}

// The current directory renamed while the shell runs: the file goes from where it now is, at
// Escape, at a terminating signal that is recorded and at one whose handler ends the shell.
TEST_F(ExchangePlace, FileGoesFromWhereverItsDirectoryWasMoved) {
  static const struct {
    const char* what;
    int sig;  // 0: Escape
  } cases[] = {{"Escape", 0}, {"SIGTERM", SIGTERM}, {"SIGUSR1", SIGUSR1}};
  std::string work = dir + "/work", moved = dir + "/moved";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(log_path.c_str());
    remove_tree(moved);
    ASSERT_EQ(0, mkdir(work.c_str(), 0700));
    write_file(work + "/menu.asc", "100 \"Move\" \"scripted_child m\"\n");
    write_file(dir + "/plan", "m 1 0 rename " + work + " " + moved + "\n");
    pty_options o = options();
    o.cwd = work;
    start(o);
    ASSERT_TRUE(wait_menu("Move")) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("m\n")) << log();
    ASSERT_TRUE(wait_menu("Move")) << pty_screen(&s);
    std::vector<std::string> names = list_dir(moved);
    ASSERT_EQ(2u, names.size()) << "the file moved with its directory";
    EXPECT_TRUE(is_exchange_name(names[0])) << names[0];
    if (c.sig) {
      kill(s.pid, c.sig);
      expect_ended_by(c.sig);
    } else {
      escape_ends_cleanly();
    }
    EXPECT_EQ(std::vector<std::string>{"menu.asc"}, list_dir(moved));
  }
}

// XDG_RUNTIME_DIR through a link in a directory others may write, to a private directory of the
// user's: the path, which programs are given and the request is read by, could lead elsewhere
// once the link is changed, so the runtime directory is not taken and the file goes to a
// directory made for it under TMPDIR. Whoever owns the link (another account needs root).
TEST_F(ExchangePlace, RuntimeDirectoryThroughALinkIsNotTaken) {
  std::string world = make_temp_dir();
  ASSERT_EQ(0, chmod(world.c_str(), 01777));
  ASSERT_EQ(0, chmod(dir.c_str(), 0777));
  for (bool theirs : {false, true}) {
    SCOPED_TRACE(theirs ? "another account's link" : "the user's own link");
    if (theirs && geteuid() != 0) continue;
    unlink(log_path.c_str());
    std::string link = world + (theirs ? "/theirs" : "/mine");
    ASSERT_EQ(0, symlink(runtime.c_str(), link.c_str()));
    if (theirs) {
      ASSERT_EQ(0, lchown(link.c_str(), 65534, 65534));
    }
    write_menu("5 \"Probe\" \"scripted_child c\"\n", "c 1 0 probe\n");
    pty_options o = options();
    o.env.push_back("TMPDIR=" + tmp);
    o.env.push_back("XDG_RUNTIME_DIR=" + link);
    start(o);
    ASSERT_TRUE(wait_menu("Probe")) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("c: exchange")) << log();
    std::string path = logged_exchange_path();
    EXPECT_EQ(tmp + "/vurudoza-", path.substr(0, tmp.size() + 10)) << path;
    EXPECT_EQ(std::vector<std::string>{}, list_dir(runtime));
    ASSERT_TRUE(wait_menu("Probe"));
    escape_ends_cleanly();
    EXPECT_EQ(std::vector<std::string>{}, list_dir(tmp));
  }
  remove_tree(world);
}
