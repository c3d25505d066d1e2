// The program of the return figure: "stamp_child FILE" writes the monotonic clock's
// milliseconds into FILE as its last act, so the time from its end to the menu can be read.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char text[64];
  int n =
      std::snprintf(text, sizeof text, "%.4f\n",
                    static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6);
  int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || n <= 0) return 0;
  if (write(fd, text, static_cast<size_t>(n)) != n) return 1;
  return close(fd) == 0 ? 0 : 1;
}
