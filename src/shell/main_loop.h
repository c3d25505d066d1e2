// The shell's whole life: start-up, the show-choose-run loop, shutdown.
#pragma once

#include "menu/menu_item.h"

// Runs the shell; returns the exit status of a normal end.
int shell_main(int argc, char** argv);
// Loads the menu into shell.menu, and the colours its directives set into shell.foreground and
// shell.background; returns the first item. A menu that cannot be had is a fatal exit.
menu_item* load_menu_file(const char* name);
// Shows the menu and runs choices until Escape or an id-0 item.
void main_loop(menu_item* first);
// Removes the exchange file and leaves a clean light-grey screen.
void shutdown_shell();
