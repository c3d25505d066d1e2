// The trust rule for the current directory: owner, other-write and group-write bits.
#include "platform/trusted_dir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
