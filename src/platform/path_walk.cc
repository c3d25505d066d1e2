// The walk over a ":"-separated directory list.
#include "platform/path_walk.h"

#include <cstring>

int path_walk(const char* list, int (*visit)(const std::string& prefix, void* context),
              void* context) {
  if (!list) return 0;
  // Each element becomes its own string, so nothing is cut or overrun whatever its length.
  for (const char* p = list; *p;) {
    const char* end = std::strchr(p, ':');
    if (!end) end = p + std::strlen(p);
    std::string prefix(p, end);
    p = *end ? end + 1 : end;
    if (prefix.empty()) continue;
    if (prefix.back() != '/') prefix += '/';
    if (int r = visit(prefix, context)) return r;
  }
  return 0;
}
