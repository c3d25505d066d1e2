// placeholder: replaced by the terminal backend work
#include "platform/terminal.h"
int terminal_open(std::string* error) {
  *error = "no terminal backend yet";
  return -1;
}
