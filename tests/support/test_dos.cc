// In-memory DOS services: every file operation works on test_dos.files.
#include "test_dos.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// Answers file, clock, environment and memory requests from one shared state, test_dos, which a
// test fills and inspects. test_dos_start resets that state and installs the function table;
// test_dos_stop drops the open handles and passes a null table. Opening or creating yields a
// number that the reading, seeking and closing functions turn back into a path and position.
// Contents stay in test_dos.files, so a test can change a file while it is open.
test_dos_state test_dos;

namespace {

struct open_file {
  std::string path;
  size_t pos = 0;
  bool directory = false;
  bool in_use = false;
};

// Slots are appended and never reused, so a closed handle's number stays invalid until the table
// is cleared at start or stop.
std::vector<open_file> handles;

// Handles start at 5 as on DOS, past the standard ones.
constexpr int first_handle = 5;

// The pointer goes into the vector, so it must not be kept across new_handle, whose push_back may
// move the slots.
open_file* lookup(int handle) {
  size_t i = static_cast<size_t>(handle - first_handle);
  if (handle < first_handle || i >= handles.size() || !handles[i].in_use) return nullptr;
  return &handles[i];
}

int new_handle(const std::string& path, bool directory) {
  handles.push_back({path, 0, directory, true});
  return first_handle + static_cast<int>(handles.size()) - 1;
}

int t_current_directory(std::string* out) {
  *out = test_dos.cwd;
  return 0;
}

int t_major_version() {
  return test_dos.major_version;
}

int t_create(const char* path) {
  if (test_dos.fail_create) return -test_dos.fail_create;
  test_dos.files[path] = "";
  return new_handle(path, false);
}

// On success *dir goes from prefix to full name: "/tmp/" with the counter at 0 becomes
// "/tmp/.vz100000". A forced failure leaves it untouched.
int t_create_unique(std::string* dir) {
  if (test_dos.fail_create) return -test_dos.fail_create;
  std::string name;
  do name = *dir + ".vz" + std::to_string(100000 + test_dos.unique_counter++);
  while (test_dos.files.count(name));
  *dir = name;
  return t_create(name.c_str());
}

int t_open(const char* path, int) {
  if (test_dos.fail_open) return -test_dos.fail_open;
  // Directories are looked up first, so a path listed in both sets opens as a directory.
  if (test_dos.directories.count(path)) return new_handle(path, true);
  if (!test_dos.files.count(path)) return -ENOENT;
  return new_handle(path, false);
}

int t_read(int handle, void* buffer, unsigned count) {
  open_file* f = lookup(handle);
  if (!f) return -EBADF;
  if (f->directory) return 0;
  const std::string& data = test_dos.files[f->path];
  size_t end = data.size();
  auto error = test_dos.read_error_at.find(f->path);
  if (error != test_dos.read_error_at.end()) {
    if (f->pos >= error->second) return -EIO;
    // Cuts the read short at the error offset: with 10 bytes and an error at 4, asking for 8
    // returns 4, and the next read gives -EIO.
    end = std::min(end, error->second);
  }
  if (f->pos >= end) return 0;
  size_t n = std::min<size_t>(count, end - f->pos);
  std::memcpy(buffer, data.data() + f->pos, n);
  f->pos += n;
  return static_cast<int>(n);
}

uint32_t t_seek(int handle, uint32_t position) {
  open_file* f = lookup(handle);
  if (!f) return 0;
  // No clamping to the file's length; a later read from beyond the end returns 0, or -EIO past an
  // error offset.
  f->pos = position;
  return position;
}

int t_close(int handle) {
  open_file* f = lookup(handle);
  if (!f) return -EBADF;
  f->in_use = false;
  return 0;
}

int t_remove(const char* path) {
  return test_dos.files.erase(path) ? 0 : -1;
}

dos_time t_time_of_day() {
  return test_dos.now;
}

int t_find_first(const char* name) {
  return test_dos.files.count(name) || test_dos.directories.count(name) ? 0 : 2;
}

const char* t_getenv(const char* name) {
  auto it = test_dos.env.find(name);
  return it == test_dos.env.end() ? nullptr : it->second.c_str();
}

int t_is_file(int handle) {
  open_file* f = lookup(handle);
  if (!f) return -EBADF;
  return f->directory ? 0 : 1;
}

int t_open_directory(const char* path) {
  return new_handle(path, true);
}

int t_open_own_directory(const char* path) {
  std::string p = path;
  // Lets "/tmp/" match a shared path listed as "/tmp"; the root "/" is kept whole.
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  if (test_dos.shared_paths.count(p)) return -EACCES;
  return t_open_directory(path);
}

int t_remove_in(int dir, const char* name) {
  open_file* d = lookup(dir);
  if (!d || !d->directory) return -1;
  std::string path = d->path;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return test_dos.files.erase(path) || test_dos.directories.erase(path) ? 0 : -1;
}

int t_create_unique_directory(std::string* dir) {
  if (test_dos.fail_create) return -test_dos.fail_create;
  std::string name;
  do name = *dir + "vurudoza-" + std::to_string(100000 + test_dos.unique_counter++);
  while (test_dos.directories.count(name));
  test_dos.directories.insert(name);
  test_dos.private_directories.insert(name);
  *dir = name;
  return new_handle(name, true);
}

int t_is_private_directory(int handle) {
  open_file* f = lookup(handle);
  return f && f->directory && test_dos.private_directories.count(f->path) ? 1 : 0;
}

void* t_allocate(size_t size) {
  // Failed requests count too, so just one allocation fails and the next succeeds; 0 matches none,
  // as counting starts at 1.
  if (++test_dos.allocations == test_dos.fail_allocation) return nullptr;
  return std::malloc(size);
}

void t_release(void* block) {
  std::free(block);
}

// Filled by position, so the order must follow dos_ops; entries with the same signature, such as
// t_close and t_is_file, could be swapped without a compile error.
const dos_ops test_ops = {t_current_directory,
                          t_major_version,
                          t_create_unique,
                          t_create,
                          t_open,
                          t_read,
                          t_seek,
                          t_close,
                          t_remove,
                          t_time_of_day,
                          t_find_first,
                          t_getenv,
                          t_is_file,
                          t_open_directory,
                          t_open_own_directory,  // no links in memory; shared_paths are others
                          t_remove_in,
                          t_create_unique_directory,
                          t_is_private_directory,
                          t_allocate,
                          t_release};

}  // namespace

void test_dos_start() {
  // Wipes whatever was set earlier, so tests must fill test_dos after this call.
  test_dos = {};
  handles.clear();
  dos_use(&test_ops);
}

void test_dos_stop() {
  handles.clear();
  dos_use(nullptr);
}
