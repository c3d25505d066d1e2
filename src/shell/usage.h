// --help and --version: the only two words that are not read as options.
#pragma once

// Prints the usage or the version and returns 1 when one of the option words (those before the
// menu file name) is exactly "--help" or "--version"; otherwise returns 0.
int print_usage_if_asked(int argc, char** argv);
