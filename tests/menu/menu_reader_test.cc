// The menu line reader: pieces at the limit, the read buffer's edges, the end of the file.
#include "menu/menu_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_line.h"
#include "test_dos.h"

TEST(MenuReader, LineReaderResults) {
  test_dos_start();
  // Lines straddling the 512-byte read buffer come through whole.
  std::string text = std::string(600, 'a') + "\r\nb";
  test_dos.files["/m"] = text;
  menu_reader reader;
  ASSERT_EQ(0, menu_reader_start(&reader));
  reader.handle = dos_open("/m", 0);
  char line[menu_line_limit + 1];
  std::string all;
  int last = 0, calls = 0;
  while ((last = next_menu_line(&reader, line, menu_line_limit)) != 0) {
    all += line;
    ++calls;
    if (calls == 1) {
      EXPECT_EQ('a', last) << "limit ran out";
    }
  }
  EXPECT_EQ(std::string(600, 'a') + "\nb", all);
  EXPECT_EQ(0, next_menu_line(&reader, line, menu_line_limit)) << "stays at the end";
  menu_reader_reset(&reader);
  EXPECT_EQ(nullptr, reader.buffer);
  EXPECT_EQ(-1, reader.handle);
  EXPECT_FALSE(reader.end_seen);
  test_dos_stop();
}
