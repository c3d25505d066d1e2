/* The floor for a session: raw mode, one box with the given lines, wait for a key, restore. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

/* Collects the whole picture in one buffer and sends it with a single write, then blocks until one
   byte arrives. The terminal settings are saved before raw mode and put back after the read. Each
   argument fills one row of the box. */
static char out[8192];
static size_t used;

static void put(const char* s) {
  size_t n = strlen(s);
  if (used + n <= sizeof out) {
    memcpy(out + used, s, n);
    used += n;
  }
}

static void put_row(int row, int col) {
  char buf[32];
  int n = 0, v = row;
  char digits[8];
  int d = 0;
  buf[n++] = '\033';
  buf[n++] = '[';
  /* Digits come out lowest first and are copied backwards: 25 is stored as 5, 2 and written as 2,
     5. That leaves d at 0 for the column. */
  do digits[d++] = (char)('0' + v % 10), v /= 10;
  while (v);
  while (d) buf[n++] = digits[--d];
  buf[n++] = ';';
  v = col;
  do digits[d++] = (char)('0' + v % 10), v /= 10;
  while (v);
  while (d) buf[n++] = digits[--d];
  buf[n++] = 'H';
  buf[n] = 0;
  put(buf);
}

int main(int argc, char** argv) {
  struct termios was, raw;
  if (tcgetattr(0, &was) != 0) return 1;
  raw = was;
  raw.c_iflag &= ~(tcflag_t)(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~(tcflag_t)OPOST;
  raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &raw);
  int width = 40, rows = argc - 1;
  put("\033[0;37;44m\033[H\033[2J");
  for (int r = 0; r < rows + 2; ++r) {
    put_row(5 + r, 20);
    put(r == 0 ? "\342\224\214" : r == rows + 1 ? "\342\224\224" : "\342\224\202");
    for (int c = 1; c < width - 1; ++c) {
      if (r == 0 || r == rows + 1) {
        put("\342\224\200");
      } else if (c == 2) {
        put(argv[r]);
        /* The loop's own ++c adds the last step: five letters at column 2 end at 6, and the next
           pass is column 7. */
        c += (int)strlen(argv[r]) - 1;
      } else {
        put(" ");
      }
    }
    put(r == 0 ? "\342\224\220" : r == rows + 1 ? "\342\224\230" : "\342\224\202");
  }
  if (write(1, out, used) < 0) return 1;
  char key;
  ssize_t n = read(0, &key, 1);
  tcsetattr(0, TCSANOW, &was);
  const char* restore = "\033[m\033[H\033[2J";
  if (write(1, restore, strlen(restore)) < 0) return 1;
  return n == 1 ? 0 : 1;
}
