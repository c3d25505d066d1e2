// The smallest chain partner, for the hand-over benchmark: "tiny_child COUNTER LIMIT CODE"
// exits CODE for the first LIMIT runs counted in the file COUNTER, then 0; "tiny_child" alone
// exits 0 at once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 4) return 0;
  int fd = open(argv[1], O_RDWR | O_CREAT, 0600);
  if (fd < 0) return 0;
  char buf[16] = {};
  ssize_t n = read(fd, buf, sizeof buf - 1);
  long runs = n > 0 ? std::atol(buf) : 0;
  char out[16];
  int len = 0;
  long v = runs + 1;
  char digits[16];
  int d = 0;
  do digits[d++] = static_cast<char>('0' + v % 10), v /= 10;
  while (v);
  while (d) out[len++] = digits[--d];
  if (pwrite(fd, out, static_cast<size_t>(len), 0) != len) return 0;
  close(fd);
  return runs < std::atol(argv[2]) ? std::atoi(argv[3]) : 0;
}
