// Whether a process group still has a live member: the kernel's answer, told apart from zombies.
#pragma once
#include <sys/types.h>

// 1 when a process of group pgid is alive and not a zombie, else 0. A group of zombies still
// answers kill(-pgid, 0): on Linux /proc tells them apart; where it cannot, the zombies' reaper
// gets a short, bounded while to reap them, and a group still there after it counts as live.
int process_group_live(pid_t pgid);
// Reads the state letter and the process group from the text of a /proc/PID/stat file, whose
// command name (in parentheses) may hold any bytes. Returns 0, or -1 when the text is not one.
int proc_stat_parse(const char* text, char* state, pid_t* pgrp);
