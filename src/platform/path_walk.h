// Walking a ":"-separated directory list such as PATH, the one walker every lookup uses.
#pragma once
#include <string>

// Calls visit for each non-empty element of list in order, however long the list and its
// elements, with the element as a prefix: a "/" added unless it already ends in one. Stops at
// the first visit that returns nonzero and returns that value; 0 when every element was visited
// (or list is nullptr). context is passed to visit as it is.
int path_walk(const char* list, int (*visit)(const std::string& prefix, void* context),
              void* context);
