// placeholder
#include "menu/text.h"
int fold_upper(int c) { return c; }
int prefix_match(const char*, const char*) { return 0; }
int trim_blanks(char*) { return 0; }
int split_words(char*, char**, int) { return 0; }
int16_t read_decimal(const char*) { return 0; }
