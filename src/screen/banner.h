// The start picture: its table, and drawing it with the dissolve.
#pragma once

// Draws the framed picture; buffer (work_buffer_size bytes) is scratch. Leaves the cursor at
// column 0 of the row below the picture.
void draw_banner(unsigned char* buffer, int attr);
