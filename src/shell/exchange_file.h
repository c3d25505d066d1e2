// The exchange file: the place it is made in, the directory held for it, its removal at exit.
#pragma once
#include <string>

// Makes the empty exchange file and puts its path in shell.exchange_path. here_trusted is the
// current directory's verdict (directory_is_trusted): 1 makes the file there; 0 makes it where
// only the user can write, XDG_RUNTIME_DIR when that is the user's own and nobody else may
// enter it, else a directory made for it under TMPDIR (when absolute, by a path nobody else can
// change) or /tmp. A failed create
// leaves a path to the directory, ending in "/" (under DOS 2, the path of the file), and no
// file to remove.
void make_exchange_file(int here_trusted);
// Takes the file at path as the exchange file: shell.exchange_path names it, and its directory
// is held open so that the file is removed at exit wherever that directory has been moved.
// Returns 1, or 0 when the directory cannot be held (the file is then removed at once).
int hold_exchange_file(const std::string& path);
// Removes the exchange file, and the directory made for it if it is empty now; safe to call
// more than once.
void remove_exchange_file();
// The same removal for a signal's cleanup: async-signal-safe, nothing allocated.
void exchange_file_cleanup();
// Forgets the exchange file without removing it and closes what held it (shell_state_reset).
void exchange_file_forget();
