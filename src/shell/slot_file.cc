// placeholder: replaced by the runner work
#include "shell/slot_file.h"
int slot_open(const char*, int) { return -1; }
int slot_read(int, int, void*, int) { return 0; }
