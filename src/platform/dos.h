// File, clock and environment services in the DOS manner: a handle or a byte count on success,
// a negated error code (errno) on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct dos_time {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// With the access mode of open: only a plain file of the user's own, and never through a link
// at the path; anything else fails to open.
constexpr int dos_open_own = 0x100;

// The services behind the functions below; the POSIX table is active unless a test installs
// its own. A file or directory created is the user's alone (mode 0600 or 0700), whatever the
// umask.
struct dos_ops {
  int (*current_directory)(std::string* out);  // 0, or a negated error
  int (*major_version)();
  int (*create_unique)(std::string* dir);   // appends the new name; handle or negated error
  int (*create)(const char* path);          // creates or truncates; handle or negated error
  int (*open)(const char* path, int mode);  // mode 0: read only (dos_open_own may be added);
                                            // handle or negated error
  int (*read)(int handle, void* buffer, unsigned count);
  uint32_t (*seek)(int handle, uint32_t position);  // position reached, 0 on failure
  int (*close)(int handle);
  int (*remove)(const char* path);  // a file, or an empty directory: 0, or -1
  dos_time (*time_of_day)();
  int (*find_first)(const char* name);  // 0 when any entry (directories too) has that name
  const char* (*getenv)(const char* name);
  int (*is_file)(int handle);  // 1 for a plain file; 0 for a FIFO, a terminal, a directory...
  // A directory held by a handle, so that what is in it can be reached wherever it is moved:
  // handle or negated error. Closed with close.
  int (*open_directory)(const char* path);
  // As open_directory, but only where the path itself is the user's: no link on it, and every
  // directory on the way changeable by nobody but root and the user (one others may write only
  // when it is sticky and the next step is root's or the user's). Handle or negated error.
  int (*open_own_directory)(const char* path);
  // Removes name in the directory held by dir: a file, or an empty directory. 0, or -1.
  int (*remove_in)(int dir, const char* name);
  // Makes a new directory in dir (a path ending in "/") and appends its name; returns a handle
  // of it, or a negated error.
  int (*create_unique_directory)(std::string* dir);
  // 1 when handle holds a directory of the user's that nobody else may enter, else 0.
  int (*is_private_directory)(int handle);
  // The near heap: a block of size bytes, or nullptr when there is no memory for it; a block
  // goes back with release (it is the C heap's, so std::free takes it too).
  void* (*allocate)(size_t size);
  void (*release)(void* block);
};

extern const dos_ops posix_dos_ops;
void dos_use(const dos_ops* ops);  // nullptr restores the POSIX table
const dos_ops& dos();

inline int dos_current_directory(std::string* out) {
  return dos().current_directory(out);
}
inline int dos_major_version() {
  return dos().major_version();
}
inline int dos_create_unique(std::string* dir) {
  return dos().create_unique(dir);
}
inline int dos_create(const char* path) {
  return dos().create(path);
}
inline int dos_open(const char* path, int mode) {
  return dos().open(path, mode);
}
inline int dos_read(int h, void* buf, unsigned n) {
  return dos().read(h, buf, n);
}
inline uint32_t dos_seek(int h, uint32_t pos) {
  return dos().seek(h, pos);
}
inline int dos_close(int h) {
  return dos().close(h);
}
inline int dos_delete(const char* path) {
  return dos().remove(path);
}
inline dos_time dos_time_of_day() {
  return dos().time_of_day();
}
inline int dos_find_first(const char* name) {
  return dos().find_first(name);
}
inline const char* dos_getenv(const char* name) {
  return dos().getenv(name);
}
inline int dos_is_file(int h) {
  return dos().is_file(h);
}
inline int dos_open_directory(const char* path) {
  return dos().open_directory(path);
}
inline int dos_open_own_directory(const char* path) {
  return dos().open_own_directory(path);
}
inline int dos_remove_in(int dir, const char* name) {
  return dos().remove_in(dir, name);
}
inline int dos_create_unique_directory(std::string* dir) {
  return dos().create_unique_directory(dir);
}
inline int dos_is_private_directory(int h) {
  return dos().is_private_directory(h);
}
inline void* dos_allocate(size_t size) {
  return dos().allocate(size);
}
inline void dos_release(void* block) {
  dos().release(block);
}
