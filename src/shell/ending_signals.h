// Signals from outside: SIGTERM, SIGHUP and SIGINT end the shell cleanly; every other signal
// whose default ends the process (SIGQUIT, SIGUSR1, SIGALRM...) ends it the same way, and a crash
// signal still gives the terminal back and removes the exchange file.
#pragma once

// Installs the handlers and the exit cleanup (the exchange file's removal). The handlers only
// record the signal (the others while a child runs, so that it is told first), or end the
// process at once; check_exit_signal acts on what they recorded.
void install_signal_handlers();
