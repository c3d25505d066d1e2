// placeholder: replaced by the runner work
#include "platform/spawn.h"
int run_and_wait(const char*, char* const*) { return -1; }
