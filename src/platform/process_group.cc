// Telling a live process group from one of zombies, through kill and /proc.
#include "platform/process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Where /proc cannot tell a zombie from a live process, how long their reaper gets: long
// enough for a parent that reaps, short enough not to hold the menu up when it never does.
constexpr int reap_tries = 20;
constexpr useconds_t reap_pause_us = 5000;

#ifdef __linux__
// What /proc/PID/stat says of one process: its state and group, or false when it is gone.
bool proc_stat_of(const std::string& pid, char* state, pid_t* group) {
  std::string path = "/proc/" + pid + "/stat";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The fields wanted come within the first few dozen bytes: the command name is short.
  char text[256];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  return proc_stat_parse(text, state, group) == 0;
}

bool all_digits(const char* s) {
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// What /proc says of group pgid: 1 a live member, 0 only zombies, -1 no member seen (no
// /proc, or one that hides other users' processes), so it cannot tell.
int proc_group_members(pid_t pgid) {
  char state = 0;
  pid_t group = 0;
  // Most often the leader still lives: one file answers, not the whole table.
  if (proc_stat_of(std::to_string(pgid), &state, &group) && group == pgid && state != 'Z' &&
      state != 'X')
    return 1;
  DIR* dir = opendir("/proc");
  if (!dir) return -1;
  int result = -1;
  while (dirent* e = readdir(dir)) {
    if (!all_digits(e->d_name)) continue;
    // A process gone meanwhile is no member.
    if (!proc_stat_of(e->d_name, &state, &group) || group != pgid) continue;
    if (state != 'Z' && state != 'X') {
      result = 1;
      break;
    }
    result = 0;
  }
  closedir(dir);
  return result;
}
#endif

}  // namespace

int process_group_live(pid_t pgid) {
  for (int tries = 0;; ++tries) {
    if (kill(-pgid, 0) != 0 && errno == ESRCH) return 0;
#ifdef __linux__
    int members = proc_group_members(pgid);
    if (members >= 0) return members;
#endif
    if (tries == reap_tries) return 1;
    usleep(reap_pause_us);
  }
}

int proc_stat_parse(const char* text, char* state, pid_t* pgrp) {
  // "pid (name) state ppid pgrp ...": the name ends at the last parenthesis.
  const char* name_end = std::strrchr(text, ')');
  if (!name_end) return -1;
  char s = 0;
  long ppid = 0, group = 0;
  if (std::sscanf(name_end + 1, " %c %ld %ld", &s, &ppid, &group) != 3) return -1;
  *state = s;
  *pgrp = static_cast<pid_t>(group);
  return 0;
}
