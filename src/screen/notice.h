// The one-line notice under the start picture: what went wrong in the choice just made, shown
// until the next key.
#pragma once

// The row below the picture's frame, which a terminal of 24 rows still shows; the notice is cut
// to fit between columns notice_col and 78, so it never reaches the last column.
constexpr int notice_row = 23;
constexpr int notice_col = 1;
constexpr int notice_width = 78;

// Writes text on the notice row in attr, cut at notice_width columns: UTF-8 text as its
// characters (a label's), any other as code page 437 bytes.
void draw_notice(const char* text, int attr);
// Blanks the notice row in attr.
void clear_notice(int attr);
