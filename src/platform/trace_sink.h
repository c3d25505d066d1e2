// Where the shell's trace goes (VURUDOZA_TRACE): a file of the user's own, appended to, or the
// system log. One line a program run, each in one write, never into the terminal.
#pragma once
#include <string>

struct trace_sink {
  int fd = -1;            // the file, opened once, O_APPEND; -1 for none
  bool syslog = false;    // to the system log instead
  std::string path;       // as given, for the report of a failure
  int error = 0;          // errno of the failure that ended the trace, 0 while none
  bool reported = false;  // the failure has been shown to the user
};

// The word of VURUDOZA_TRACE that sends the trace to the system log.
constexpr char trace_to_syslog[] = "syslog";

// Opens the trace named by where: trace_to_syslog, or a file appended to (made 0600 when
// missing).
// The file must be a plain file of the user's own, reached without a symbolic link at its last
// component: whoever could plant a link or a file there (a world-writable directory) would get
// what the user runs. Returns 1, or 0 with sink->error set (ELOOP for a link, EPERM for another
// account's file, EINVAL for what is no plain file).
int trace_sink_open(trace_sink* sink, const char* where);
// 1 while lines go somewhere.
inline int trace_sink_on(const trace_sink* sink) {
  return sink && (sink->fd >= 0 || sink->syslog);
}
// Appends one line (a line feed is added), the local time before it in a file. A write that
// fails ends the trace, with sink->error set; nothing more is written.
void trace_sink_write(trace_sink* sink, const std::string& line);
// Closes what is open and starts the record afresh.
void trace_sink_close(trace_sink* sink);
// What went wrong with the trace, in one line, for the user ("Trace off: No such file or
// directory: /the/path"); "" while nothing did.
std::string trace_sink_failure(const trace_sink& sink);
