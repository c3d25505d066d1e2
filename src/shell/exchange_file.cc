// The exchange file's place, the directory held from its creation on, and its removal wherever
// that directory is by then.
#include "shell/exchange_file.h"

#include <signal.h>

#include <string_view>

#include "platform/dos.h"
#include "platform/fixed_text.h"
#include "shell/shell_state.h"

namespace {

constexpr size_t name_size = 63;  // far more than the names made here

// What the removal needs, in a form a signal handler can read: handles and fixed names.
struct exchange_hold {
  volatile sig_atomic_t armed = 0;  // the fields below are filled in and may be acted on
  const dos_ops* ops = nullptr;     // the services that opened the handles
  int dir = -1;                     // the exchange file's directory, -1 when there is no file
  fixed_text<name_size> file;       // the file's name in it
  int parent = -1;                  // for a directory made for the file: its parent, else -1
  fixed_text<name_size> made;       // that directory's name in parent
};

exchange_hold exchange;

std::string with_separator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A name that does not fit is refused, never cut: a cut one would name another file. Nothing is
// allocated.
bool copy_name(fixed_text<name_size>* to, const char* name) {
  std::string_view text(name);
  return !text.empty() && to->assign(text) == text.size();
}

// The current directory, ending in "/"; one that cannot be named is still reachable as ".".
std::string current_directory() {
  std::string dir;
  if (dos_current_directory(&dir) < 0 || dir.empty()) dir.assign(1, '.');
  return with_separator(dir);
}

// 1 with XDG_RUNTIME_DIR in *dir when it is the user's own and nobody else may enter it. Its
// path is given to programs and opened again by name, so the path itself must be the user's
// too: a link, or a step another account may change, could lead it elsewhere later.
int runtime_directory(std::string* dir) {
  const char* runtime = dos_getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return 0;
  int h = dos_open_own_directory(runtime);
  if (h < 0) return 0;
  int only_ours = dos_is_private_directory(h);
  dos_close(h);
  if (only_ours != 1) return 0;
  *dir = with_separator(runtime);
  return 1;
}

// Makes a directory for the file under TMPDIR or /tmp, held by its parent so that it goes at
// exit too. 1 with its path in *dir; else 0, with the temporary directory's path in *dir. Its
// path is given to programs like the runtime directory's: a TMPDIR reached through a step
// another account may change is passed over for /tmp.
int made_directory(std::string* dir) {
  const char* tmp = dos_getenv("TMPDIR");
  int parent = -1;
  if (tmp && tmp[0] == '/') {
    *dir = with_separator(tmp);
    parent = dos_open_own_directory(dir->c_str());
  }
  if (parent < 0) {
    *dir = "/tmp/";
    parent = dos_open_own_directory(dir->c_str());
  }
  if (parent < 0) return 0;
  std::string made = *dir;
  int h = dos_create_unique_directory(&made);
  if (h < 0) {
    dos_close(parent);
    return 0;
  }
  // From its creation until it is held nothing is allocated: memory running out there would
  // leave it behind.
  const char* name = made.c_str() + dir->size();
  int only_ours = copy_name(&exchange.made, name) ? dos_is_private_directory(h) : 0;
  dos_close(h);
  if (only_ours != 1) {
    dos_remove_in(parent, name);
    dos_close(parent);
    exchange.made.assign("");
    return 0;
  }
  exchange.ops = &dos();
  exchange.parent = parent;
  exchange.armed = 1;
  *dir = with_separator(made);
  return 1;
}

void remove_held(const dos_ops& ops) {
  if (exchange.dir >= 0) ops.remove_in(exchange.dir, exchange.file.c_str());
  if (exchange.parent >= 0) ops.remove_in(exchange.parent, exchange.made.c_str());
}

// Takes the file at path, its name from name_at on, in the directory held by h (-1 when that
// could not be held; dir names it) as the exchange file. Nothing is allocated until the file is
// held: memory running out before would leave it behind.
int hold_made_file(int h, const std::string& path, size_t name_at, const std::string& dir) {
  exchange.armed = 0;
  if (exchange.dir >= 0) exchange.ops->close(exchange.dir);
  exchange.dir = -1;
  if (h >= 0 && !copy_name(&exchange.file, path.c_str() + name_at)) {
    dos_close(h);
    h = -1;
  }
  if (h < 0) {
    // A file that could not be removed wherever its directory goes is not kept at all.
    dos_delete(path.c_str());
    exchange.armed = exchange.parent >= 0;
    shell.exchange_path = dir;
    return 0;
  }
  exchange.ops = &dos();
  exchange.dir = h;
  exchange.armed = 1;
  shell.exchange_path = path;
  return 1;
}

}  // namespace

void make_exchange_file(int here_trusted) {
  std::string dir;
  bool place = true;
  if (here_trusted)
    dir = current_directory();
  else
    place = runtime_directory(&dir) || made_directory(&dir);
  std::string path = dir;
  if (place && dos_major_version() <= 2) path += "zedur$$$";
  // The directory is held before the file is made in it, so that holding the file allocates
  // nothing.
  int held = place ? dos_open_directory(dir.c_str()) : -1;
  int handle = -1;
  if (place && dos_major_version() > 2) {
    handle = dos_create_unique(&path);
  } else if (place) {
    handle = dos_create(path.c_str());
  }
  if (handle < 0) {
    if (held >= 0) dos_close(held);
    // The path stays as it is; the file there is not ours, so it is not removed.
    shell.exchange_path = path;
    return;
  }
  dos_close(handle);
  hold_made_file(held, path, path.rfind('/') + 1, dir);
}

int hold_exchange_file(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  return hold_made_file(dos_open_directory(dir.c_str()), path, name_at, dir);
}

void remove_exchange_file() {
  if (!exchange.armed) return;
  remove_held(*exchange.ops);
  exchange_file_forget();
}

void exchange_file_cleanup() {
  // Only what is on disk is removed here: a test's in-memory services are no handler's to call.
  if (exchange.armed && exchange.ops == &posix_dos_ops) remove_held(posix_dos_ops);
}

void exchange_file_forget() {
  exchange.armed = 0;
  if (exchange.dir >= 0) exchange.ops->close(exchange.dir);
  if (exchange.parent >= 0) exchange.ops->close(exchange.parent);
  exchange.ops = nullptr;
  exchange.dir = -1;
  exchange.parent = -1;
  exchange.file.assign("");
  exchange.made.assign("");
}
