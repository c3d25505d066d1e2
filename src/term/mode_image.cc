// The kernel's own record of a terminal's modes, read and written as it is.
#include "term/mode_image.h"

#ifdef __linux__
#include <asm/termbits.h>
#include <sys/ioctl.h>

static_assert(sizeof(struct termios) <= sizeof(mode_image::bytes), "the kernel's modes fit");

int mode_image_read(int fd, mode_image* m) {
  m->valid = ioctl(fd, TCGETS, m->bytes) == 0;
  return m->valid ? 0 : -1;
}

int mode_image_set(int fd, const mode_image& m) {
  return ioctl(fd, TCSETS, m.bytes);
}
#else
#include <cerrno>

// Elsewhere there is no image to keep: every set goes through tcsetattr.
int mode_image_read(int, mode_image* m) {
  m->valid = false;
  return -1;
}

int mode_image_set(int, const mode_image&) {
  errno = ENOSYS;
  return -1;
}
#endif
