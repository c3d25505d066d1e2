// The trust rule for a directory: who owns it and who else may write to it.
#include "platform/trusted_dir.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

int members_are_only(char* const* members, const char* name) {
  for (char* const* member = members; member && *member; ++member)
    if (std::strcmp(*member, name) != 0) return 0;
  return 1;
}

namespace {

// Far more accounts than a machine's own files hold; a directory service that lists more is
// not read to its end, and the group then counts as shared.
constexpr int account_limit = 10000;

// The account lookup's answer for one user, learnt once: the lookup allocates inside the C
// library, where memory running out is not survived, so the shell makes it at its start, before
// it has made a file or taken the terminal, and never again.
struct account_facts {
  bool known = false;
  uid_t user = 0;
  gid_t primary = 0;
  int primary_private = 0;  // group_is_private's verdict for the primary group
};

account_facts account;
// Set once the shell has started: from then on nothing is looked up, and an account not learnt
// by then leaves every group shared.
bool lookups_closed = false;

int lookup_group_is_private(gid_t gid, uid_t user) {
  const passwd* pw = getpwuid(user);
  if (!pw || pw->pw_gid != gid) return 0;
  std::string name = pw->pw_name;  // getpwent below reuses the buffer
  const group* gr = getgrgid(gid);
  if (!gr) return 0;
  if (!members_are_only(gr->gr_mem, name.c_str())) return 0;
  int verdict = 1;
  setpwent();
  for (int seen = 0; const passwd* other = getpwent(); ++seen) {
    if (seen == account_limit || (other->pw_gid == gid && other->pw_uid != user)) {
      verdict = 0;
      break;
    }
  }
  endpwent();
  return verdict;
}

}  // namespace

void learn_account(uid_t user) {
  if (lookups_closed || (account.known && account.user == user)) return;
  account_facts learnt;
  learnt.known = true;
  learnt.user = user;
  if (const passwd* pw = getpwuid(user)) {
    learnt.primary = pw->pw_gid;
    learnt.primary_private = lookup_group_is_private(learnt.primary, user);
  }
  account = learnt;
}

int trust_verdict(uid_t owner, mode_t mode, uid_t user, int group_private) {
  if (owner != user && owner != 0) return 0;
  if (mode & S_IWOTH) return 0;
  // A user private group (one group per user, no other members) writing is the user writing.
  if ((mode & S_IWGRP) && !group_private) return 0;
  return 1;
}

int group_is_private(gid_t gid, uid_t user) {
  learn_account(user);
  return account.known && account.user == user && gid == account.primary && account.primary_private;
}

void learn_account_for(const char* path, uid_t user) {
  // Reading every account (NSS, and whatever modules it loads) costs a start-up more than the
  // rest of it together: it is made only when the verdict on path will need it.
  struct stat st {};
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWGRP) &&
      trust_verdict(st.st_uid, st.st_mode, user, 1))
    learn_account(user);
  lookups_closed = true;
}

int directory_is_trusted(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  uid_t user = geteuid();
  int group_private = (st.st_mode & S_IWGRP) ? group_is_private(st.st_gid, user) : 0;
  return trust_verdict(st.st_uid, st.st_mode, user, group_private);
}
