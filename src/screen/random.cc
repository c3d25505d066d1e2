// placeholder: replaced by the start picture work
#include "screen/random.h"
void seed_random() {}
int random_bits(int) { return 0; }
