// placeholder
#include "menu/label_utf8.h"
#include <cstring>
int convert_label_utf8(char* s) { return static_cast<int>(std::strlen(s)); }
