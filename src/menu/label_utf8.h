// Labels as the screen shows them: a label that is UTF-8 shows the characters it was written
// with, by Unicode's clusters and widths; any other label is code page 437, a byte a column.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 when s is shown as UTF-8 (it is valid UTF-8 throughout), 0 when as code page 437 bytes.
int label_is_utf8(const char* s);
// The columns s takes when shown whole.
int label_columns(const char* s);
// The columns s takes when shown within `columns` columns, cut as cut_label cuts.
int label_columns_within(const char* s, int columns);
// Cuts s in place after its first `columns` columns, at the end of a character: a wide one
// that would cross the last column is left out with all that follows. Returns the columns
// kept.
int cut_label(char* s, int columns);
// The bytes of s that its first `columns` columns take, cut as cut_label cuts.
size_t label_bytes_within(const char* s, int columns);
// The character the letter search finds s by: its first (composed with its marks), as a
// Unicode code point; 0 for an empty label.
uint32_t label_initial(const char* s);
// What of the first `columns` columns of s shows as '?': how many clusters, with the first of
// them (its first code point) in *first; 0 for a code page 437 label.
int label_unshown(const char* s, int columns, uint32_t* first);
