// placeholder: replaced by the runner work
#include "shell/runner.h"
void run_item(menu_item*) {}
int run_command_line(const char*) { return -1; }
int read_request() { return 0; }
