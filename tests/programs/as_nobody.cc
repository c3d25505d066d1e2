// Runs a program as the unprivileged user nobody (uid and gid 65534), so permission checks
// that root would pass really fail: "as_nobody PROGRAM [ARGS...]". Exits 126 if it cannot.
#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 126;
  constexpr uid_t nobody = 65534;
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) return 126;
  execv(argv[1], argv + 1);
  return 127;
}
