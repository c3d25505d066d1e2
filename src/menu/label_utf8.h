// Labels written in UTF-8 become code page 437 when every character has a place there.
#pragma once

// Converts s in place when it is valid UTF-8 made only of code page 437 characters (and holds
// at least one non-ASCII character); otherwise leaves it as it is. Returns the length.
int convert_label_utf8(char* s);
