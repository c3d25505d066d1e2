// The terminal's foreground process group. The shell holds the terminal in a group of its own,
// which its programs share: Ctrl+C and Ctrl+\ typed for a program reach it and the shell, never
// the program that started the shell (make, sh -c, su). For a stop the shell goes back into the
// group it was started in, so that the whole job stops, as an editor's Ctrl+Z stops its group,
// and a job-control shell sees it stopped and can bring it back with fg.
#pragma once
#include <sys/types.h>

struct foreground_state {
  int fd = -1;          // the terminal
  pid_t job = 0;        // the group the shell was started in, when it made one of its own
  pid_t group = 0;      // the shell's group now: only the shell moves itself, so it is known
  bool suspend = true;  // Ctrl+Z may stop the job (never in a login shell, nor under a starter
                        // that ignores SIGTSTP)
  bool away = false;    // another live group holds the terminal: nothing may be sent or set
};

// Starts afresh on fd. When the shell shares the terminal's foreground group with the program
// that started it, it makes a group of its own and gives that the foreground; a shell that leads
// its group already (started by a job-control shell, or a session's first process) keeps it.
void foreground_open(foreground_state* f, int fd, bool suspend_allowed);
// Gives the foreground back to the group the shell was started in, and rejoins it, when the shell
// holds the terminal. Async-signal-safe, for the crash path.
void foreground_close(const foreground_state& f);
// Stops the whole job (the shell, its programs and whatever started it) and returns once it has
// been continued and holds the terminal again; continued in the background (bg), it stops again
// as any job that wants its terminal does, until fg. Returns 0, or -1 when the shell may not
// stop (a login shell) and nothing was done. A terminating signal recorded while it waits ends
// the wait with away set.
int foreground_stop_job(foreground_state* f);
// Waits until the terminal is the shell's to take: held by its own group or its job's, or by a
// group with no live member (a program that gave it to a group of its own and ended), which it
// then takes back. A live group keeps it, as long as it lives, with away set meanwhile; a
// terminating signal recorded ends the wait with away still set.
void foreground_reclaim(foreground_state* f);
// Continued while another group holds the terminal (bg): stops the job as a job that wants its
// terminal does, until it holds it again; nothing when it holds it already. A terminating signal
// recorded while it waits ends the wait with away set.
void foreground_wait_held(foreground_state* f);
// 1 when the shell's own group holds the terminal, or it is no controlling terminal of ours.
int foreground_held(const foreground_state& f);
