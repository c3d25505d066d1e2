// The key table of the terminal in use: its terminfo key strings on top of the built-in rows.
#pragma once
#include "platform/key_decode.h"

// The built-in rows plus every key string terminfo gives for the current terminal.
// REQUIRES: setupterm has succeeded; with have_terminfo false only the built-in rows are used.
key_table term_key_table(bool have_terminfo);
