// The terminal's modes as the kernel holds them, kept as it gave them: set again later in one
// call, with nothing to convert and nothing to read back.
#pragma once

struct mode_image {
  int sets = 0;        // how often these modes were set through tcsetattr
  bool valid = false;  // bytes holds the kernel's image of them
  alignas(8) unsigned char bytes[64];
};

// Reads fd's modes, as the kernel has them now, into *m: 0, or -1.
int mode_image_read(int fd, mode_image* m);
// Sets fd's modes to m's image (valid) in one call: 0, or -1 with errno set.
int mode_image_set(int fd, const mode_image& m);
