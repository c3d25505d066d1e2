// What undoes the modes a full-screen child may leave on when it ends badly.
#pragma once
#include <string>

// The terminal's string for leaving the alternate screen: terminfo's rmcup (empty when the
// terminal has no alternate screen), or the common VT sequence for a terminal terminfo does
// not describe. REQUIRES: with from_terminfo, setupterm has succeeded.
std::string leave_alternate_screen(bool from_terminfo);
