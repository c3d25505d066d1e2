// Options and colours.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "shell/shell_state.h"

TEST(Startup, Placeholder) { EXPECT_EQ(0, parse_option("x")); }
