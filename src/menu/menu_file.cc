// placeholder
#include "menu/menu_file.h"
#include "shell/fatal.h"
int find_menu_file(const char*, std::string*) { return 0; }
int next_path_entry(std::string*, std::string*) { return 0; }
int next_menu_line(char*, int, int) { return 0; }
int apply_color_directive(int, char**) { return 0; }
menu_item* load_menu(const char* name) { fatal_exit2("can't find ", name); }
