// localedef into a test's directory.
#include "test_locale.h"

#include "process_run.h"

// Runs localedef to compile one locale into dir and, if it exits with 0, returns settings that
// leave LC_ALL and LC_CTYPE empty so that LANG decides.
std::vector<std::string> make_locale(const std::string& dir, const std::string& source,
                                     const std::string& charmap) {
  std::string name = source + "." + charmap;
  process_result r =
      run_process({"/usr/bin/localedef", "-i", source, "-f", charmap, dir + "/" + name}, dir);
  if (r.status != 0) return {};
  return {"LOCPATH=" + dir, "LANG=" + name, "LC_ALL=", "LC_CTYPE=",
          "LSAN_OPTIONS=suppressions=" VZ_SOURCE_DIR "/tests/support/glibc_locpath.supp"};
}
