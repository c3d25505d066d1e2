// placeholder: replaced by the start picture work
#include "screen/banner.h"
void draw_banner(unsigned char*, int) {}
