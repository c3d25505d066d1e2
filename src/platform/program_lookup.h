// Finding the file a program word names: the name as given, then with .com and .exe, here
// and along PATH; and what a chain remembers of where its programs were found.
#pragma once
#include <string>
#include <vector>

// Where program words were found, kept by whoever runs a chain for as long as it runs: a chain
// runs its programs again and again, and a walk past many missing directories costs more than
// the program. Only files found at an absolute path (along PATH, or named so) are kept: a file
// found in the current directory is looked up again, with the directory judged again, every
// time. A word kept once found along PATH stays found there for the rest of the chain, even if
// a program of that name appears in the current directory or earlier along PATH meanwhile.
struct lookup_memory {
  struct kept {
    std::string word, path_list, found;
  };
  std::vector<kept> entries;  // at most lookup_memory_max; more words are looked up as usual
};
constexpr size_t lookup_memory_max = 8;

// The current directory's verdict for a lookup: judged by the lookup itself, or given by a
// caller that already has it (directory_is_trusted(".")) and wants it to hold throughout.
constexpr int lookup_judge_here = -1;

// A word with a "." after its last "/" is tried as named; otherwise bare, then with ".com",
// then with ".exe". A word that does not begin with "/" is tried relative to the current
// directory when that directory is trusted (here_trusted, or directory_is_trusted(".") judged
// once for the walk), and then in each element of path_list (":"-separated, empty elements
// skipped, nullptr for none). The walk stops at the first candidate that exists but cannot be
// run (a directory, a file without execute permission, a failing stat other than "not
// found"). With memory, a file kept for the same word and path_list is tried first (one that is
// no longer there, or no longer runnable, is forgotten and the word looked up again), and a new
// absolute find is kept. Returns 1 with the candidate's path in *found, or 0 when nothing
// runnable was found.
int lookup_program(const char* word, const char* path_list, std::string* found,
                   lookup_memory* memory = nullptr, int here_trusted = lookup_judge_here);
// The file kept in memory for word and path_list, without the look lookup_program takes at it,
// or nullptr: for a caller that learns anyway whether it is still there (starting it fails),
// and then forgets it (lookup_forget) and looks the word up again.
const std::string* lookup_kept(const lookup_memory& memory, const char* word,
                               const char* path_list);
void lookup_forget(lookup_memory* memory, const char* word, const char* path_list);
