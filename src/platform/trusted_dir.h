// Whether a directory is the user's own: only then is a program or menu file taken from it
// without being asked for by its path, so nobody else can plant one there.
#pragma once
#include <sys/types.h>

// 1 when path is a directory owned by the user (the effective uid) or by root, with no write
// bit for others and a group write bit only for the user's own private group; 0 otherwise, a
// path that cannot be examined included.
int directory_is_trusted(const char* path);
// The rule over a directory's owner and mode for user; group_private says whether its group is
// the user's private group (asked only when the group may write).
int trust_verdict(uid_t owner, mode_t mode, uid_t user, int group_private);
// 1 when gid is the primary group of user and nobody else belongs to it: its member list names
// no one else, and no other account has it as primary group. An unknown user or group, or more
// accounts than are worth reading, count as shared (0).
int group_is_private(gid_t gid, uid_t user);
// 1 when a group's member list (as getgrgid gives it, ending in a null) names nobody but the
// account name: empty, or the user alone, listed once or more.
int members_are_only(char* const* members, const char* name);
// Makes the account lookup group_is_private needs for user, once: after it, judging a directory
// of user's looks nothing up. The shell calls it as it starts, before it makes a file or takes
// the terminal, since the lookup cannot survive memory running out.
void learn_account(uid_t user);
// As the shell starts: learn_account for user when the verdict on path (its current directory,
// where programs and menus are looked for) turns on its group, then never a lookup again. A
// directory judged later whose group may write then counts as shared when nothing was learnt:
// the safe verdict ($HOME/.terminfo then gives only the user's own files), and no lookup after
// the start for memory running out to break.
void learn_account_for(const char* path, uid_t user);
