// A scratch directory that a platform test works in, as its current directory.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "process_run.h"

const std::string programs = VZ_BUILD_DIR "/test-programs";

class ScratchDir : public testing::Test {
 protected:
  std::string dir, old_cwd;

  void SetUp() override {
    ASSERT_EQ(0, access((programs + "/scripted_child").c_str(), X_OK)) << "build the test programs";
    dos_use(nullptr);
    dir = make_temp_dir();
    char* cwd = getcwd(nullptr, 0);
    old_cwd = cwd;
    std::free(cwd);
    ASSERT_EQ(0, chdir(dir.c_str()));
    setenv("VZ_CHILD_LOG", (dir + "/log").c_str(), 1);
    setenv("VZ_CHILD_PLAN", (dir + "/plan").c_str(), 1);
  }
  void TearDown() override {
    if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    remove_tree(dir);
  }

  // An executable (or, with mode 0644, a plain) file at dir/rel.
  void make_file(const std::string& rel, int mode = 0755) {
    write_file(dir + "/" + rel, "#!/bin/sh\n");
    chmod((dir + "/" + rel).c_str(), static_cast<mode_t>(mode));
  }
  void make_dir(const std::string& rel) { mkdir((dir + "/" + rel).c_str(), 0755); }
};
