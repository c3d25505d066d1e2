// Program lookup that remembers, for the length of a chain, where each program word was found.
#pragma once
#include <string>

// lookup_program, but where the same word was found under the same path_list since the last
// lookup_forget, that file is tried first: a chain runs its programs again and again, and a
// walk past many missing directories costs more than the program. Only absolute paths are kept,
// so the current directory is judged afresh every time; a kept file that is no longer there (or
// no longer runnable) is forgotten and the word looked up again.
int lookup_program_again(const char* word, const char* path_list, std::string* found);
// Forgets what lookup_program_again kept; the shell does so before each choice runs.
void lookup_forget();
