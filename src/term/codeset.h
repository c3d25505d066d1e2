// The locale's character set, as the environment names it.
#pragma once

// Whether the environment's locale is UTF-8.
bool codeset_is_utf8();
