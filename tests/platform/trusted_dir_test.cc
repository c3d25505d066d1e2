// The trust rule for the current directory: owner, other-write and group-write bits.
#include "platform/trusted_dir.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "process_run.h"

TEST(TrustedDir, RuleOverOwnerAndMode) {
  constexpr uid_t user = 1000;
  static const struct {
    uid_t owner;
    mode_t mode;
    int group_private;
    int trusted;
  } cases[] = {
      {user, 0700, 0, 1},   {user, 0755, 0, 1}, {0, 0755, 0, 1},  // the user's or root's
      {1001, 0755, 0, 0},   {1001, 0700, 1, 0},                   // anybody else's
      {user, 0757, 0, 0},   {user, 0777, 1, 0}, {user, 01777, 0, 0},
      {0, 01777, 0, 0},     {user, 0702, 0, 0},  // others may write: never
      {user, 0775, 1, 1},   {0, 0775, 1, 1},     // the user's private group may write
      {user, 0775, 0, 0},   {user, 0720, 0, 0},  // a shared group may not
      {user, 040755, 0, 1},                      // the file-type bits do not matter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.trusted, trust_verdict(c.owner, c.mode, user, c.group_private))
        << "owner " << c.owner << " mode " << std::oct << c.mode << " private " << c.group_private;
  }
}

TEST(TrustedDir, GroupIsPrivateOnlyWhenItIsTheUsersOwn) {
  const passwd* pw = getpwuid(geteuid());
  ASSERT_NE(nullptr, pw);
  gid_t mine = pw->pw_gid;
  EXPECT_EQ(0, group_is_private(mine + 54321, geteuid())) << "not the user's primary group";
  EXPECT_EQ(0, group_is_private(mine, 54321)) << "an unknown user";
}

// A user private group may list its own user as a member; any other name makes it shared.
TEST(TrustedDir, MembersOtherThanTheUserMakeAGroupShared) {
  static const struct {
    std::vector<const char*> members;
    int only;
  } cases[] = {{{}, 1},
               {{"me"}, 1},
               {{"me", "me"}, 1},
               {{"other"}, 0},
               {{"me", "other"}, 0},
               {{"other", "me"}, 0},
               {{"mee"}, 0},
               {{"m"}, 0}};
  for (const auto& c : cases) {
    std::vector<char*> list;
    for (const char* m : c.members) list.push_back(const_cast<char*>(m));
    list.push_back(nullptr);
    std::string shown;
    for (const char* m : c.members) shown += std::string(m) + ",";
    EXPECT_EQ(c.only, members_are_only(list.data(), "me")) << shown;
  }
  EXPECT_EQ(1, members_are_only(nullptr, "me"));
}

// A group that is also another account's primary group is shared, whoever asks.
TEST(TrustedDir, APrimaryGroupOfTwoAccountsIsShared) {
  std::vector<std::pair<uid_t, gid_t>> accounts;
  setpwent();
  while (const passwd* pw = getpwent()) accounts.emplace_back(pw->pw_uid, pw->pw_gid);
  endpwent();
  int asked = 0;
  for (const auto& [u, g] : accounts) {
    bool shared = false;
    for (const auto& other : accounts) shared = shared || (other.second == g && other.first != u);
    if (!shared) continue;
    EXPECT_EQ(0, group_is_private(g, u)) << "uid " << u << " gid " << g;
    ++asked;
  }
  if (asked == 0) GTEST_SKIP() << "no two accounts share a primary group here";
}

class TrustedDirOnDisk : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override { remove_tree(dir); }
  std::string dir;
};

TEST_F(TrustedDirOnDisk, ModesOfARealDirectory) {
  static const struct {
    mode_t mode;
    int trusted;
  } cases[] = {{0700, 1}, {0755, 1}, {0500, 1}, {0757, 0}, {0777, 0}, {01777, 0}, {0703, 0}};
  std::string d = dir + "/d";
  ASSERT_EQ(0, mkdir(d.c_str(), 0700));
  for (const auto& c : cases) {
    ASSERT_EQ(0, chmod(d.c_str(), c.mode));
    EXPECT_EQ(c.trusted, directory_is_trusted(d.c_str())) << std::oct << c.mode;
  }
  chmod(d.c_str(), 0700);
  write_file(dir + "/file", "");
  EXPECT_EQ(0, directory_is_trusted((dir + "/file").c_str())) << "not a directory";
  EXPECT_EQ(0, directory_is_trusted((dir + "/missing").c_str()));
}

// Only root can give a directory to another owner or group.
TEST_F(TrustedDirOnDisk, AnotherOwnerOrAForeignGroupThatMayWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change owners";
  const passwd* pw = getpwuid(0);
  ASSERT_NE(nullptr, pw);
  gid_t foreign = pw->pw_gid + 54321;  // no account's group, so nobody's private one
  std::string d = dir + "/d";
  ASSERT_EQ(0, mkdir(d.c_str(), 0755));
  ASSERT_EQ(0, chown(d.c_str(), 0, foreign));
  EXPECT_EQ(1, directory_is_trusted(d.c_str())) << "the group may not write";
  ASSERT_EQ(0, chmod(d.c_str(), 0775));
  EXPECT_EQ(0, directory_is_trusted(d.c_str())) << "a foreign group may write";
  ASSERT_EQ(0, chmod(d.c_str(), 0755));
  ASSERT_EQ(0, chown(d.c_str(), 54321, foreign));
  EXPECT_EQ(0, directory_is_trusted(d.c_str())) << "another owner";
}

namespace {

// An account whose primary group has no other member and is no other account's primary group,
// found without the rule under test, root only when no other has one; false when none has.
bool find_private_group_account(uid_t* uid, gid_t* gid) {
  std::vector<std::pair<uid_t, gid_t>> accounts;
  setpwent();
  while (const passwd* pw = getpwent()) accounts.emplace_back(pw->pw_uid, pw->pw_gid);
  endpwent();
  std::stable_partition(accounts.begin(), accounts.end(), [](auto& a) { return a.first != 0; });
  for (const auto& [u, g] : accounts) {
    const group* gr = getgrgid(g);
    if (!gr || (gr->gr_mem && gr->gr_mem[0])) continue;
    int sharing = 0;
    for (const auto& other : accounts) sharing += other.second == g;
    if (sharing != 1) continue;
    *uid = u;
    *gid = g;
    return true;
  }
  return false;
}

}  // namespace

// A user private group writing is the user writing: such a directory of the user's own, group
// writable, is trusted when the user looks at it.
TEST_F(TrustedDirOnDisk, TheUsersPrivateGroupMayWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another account";
  uid_t uid = 0;
  gid_t gid = 0;
  if (!find_private_group_account(&uid, &gid)) GTEST_SKIP() << "no account with a private group";
  std::string d = dir + "/d";
  ASSERT_EQ(0, mkdir(d.c_str(), 0775));
  ASSERT_EQ(0, chmod(d.c_str(), 0775));
  ASSERT_EQ(0, chown(d.c_str(), uid, gid));
  ASSERT_EQ(0, chmod(dir.c_str(), 0755));  // so that the account can reach it
  pid_t pid = fork_call([&] {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return 2;
    return directory_is_trusted(d.c_str());
  });
  int status = wait_ended(pid, 5000);
  ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status;
  EXPECT_EQ(1, WEXITSTATUS(status)) << "uid " << uid << " gid " << gid << " (2: cannot switch)";
}
