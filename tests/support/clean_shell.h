// A clean shell for tests: every long-lived record reset, on the in-memory services.
#pragma once

// Resets shell_state and installs the in-memory DOS services and the test console.
void start_clean_shell();
