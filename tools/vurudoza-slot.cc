// vurudoza-slot: writes and reads slots of a slot file, and takes apart the -e word, for
// chain-aware programs (shell scripts above all) that talk to the shell.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/protocol.h"
#include "chain/slot_file.h"
#include "chain/slot_format.h"
#include "platform/dos.h"
#include "tool_help.h"

namespace {

constexpr int status_failed = 1;

const char usage_text[] =
    "usage: vurudoza-slot put FILE N TEXT | get FILE N | parse WORD   (N: 1-64)\n"
    "  put    store TEXT as slot N of the exchange file FILE, keeping its other slots\n"
    "  get    print slot N of FILE\n"
    "  parse  print the digit and the path of the -e word a chain-aware program received\n"
    "Slot 1 is the request the shell runs on exit code 99; a text with no word in it is\n"
    "refused there (withdraw a request with a harmless one: put FILE 1 true).\n"
    "Exit status: 0 done, 1 refused or failed (a message says why), 2 usage error.\n";

int usage() {
  return tool_usage_error(usage_text);
}

int fail(const std::string& what) {
  std::fprintf(stderr, "vurudoza-slot: %s\n", what.c_str());
  return status_failed;
}

// The slot number as a plain decimal 1-64; 0 when it is anything else.
int slot_number(const char* text) {
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || p - text > 2) return 0;
    n = n * 10 + (*p - '0');
  }
  return n >= 1 && n <= slot_count ? n : 0;
}

// Reads the rest of fd into out and closes it; false (errno set) when a read failed.
bool read_whole(int fd, std::string* out) {
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  int saved = errno;
  close(fd);
  errno = saved;
  return n == 0;
}

// The slots of an existing file's bytes. An empty file holds none; a file that is not a whole
// slot file (short header, wrong tag, a slot past the end) is refused so its bytes are not lost.
bool load_slots(const std::string& bytes, std::vector<std::string>* slots) {
  slots->assign(slot_count, std::string());
  if (bytes.empty()) return true;
  if (bytes.size() < slot_header_size) return false;
  slot_header_record h;
  slot_header_decode(reinterpret_cast<const unsigned char*>(bytes.data()), &h);
  if (h.tag != slot_tag) return false;
  for (int i = 0; i < slot_count; ++i) {
    if (h.lengths[i] == 0) continue;
    if (h.offsets[i] > bytes.size() || bytes.size() - h.offsets[i] < h.lengths[i]) return false;
    (*slots)[i] = bytes.substr(h.offsets[i], h.lengths[i]);
  }
  return true;
}

// The header followed by the slots' data in slot order, with no gaps.
std::string lay_out(const std::vector<std::string>& slots) {
  slot_header_record h;
  std::string data;
  for (int i = 0; i < slot_count; ++i) {
    h.offsets[i] = static_cast<uint32_t>(slot_header_size + data.size());
    h.lengths[i] = static_cast<uint16_t>(slots[i].size());
    data += slots[i];
  }
  std::string out(slot_header_size, '\0');
  slot_header_encode(h, reinterpret_cast<unsigned char*>(out.data()));
  return out + data;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes bytes to path through a temporary in the same directory and a rename, so a reader
// sees the old file or the new one, never half of one.
int replace_file(const std::string& path, const std::string& bytes, mode_t mode) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string temp = dir + ".vurudoza-slot.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return fail("cannot create a temporary file beside " + path + ": " + strerror(errno));
  bool ok = fchmod(fd, mode) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (ok) return 0;
  unlink(temp.c_str());
  return fail("cannot write " + path + ": " + strerror(saved));
}

int put(const char* file, int n, const char* text) {
  size_t length = std::strlen(text);
  if (length > UINT16_MAX) return fail("the text is longer than a slot holds (65535 bytes)");
  // Slot 1 is judged by the shell's own rule: what it would not run is not stored.
  std::string request;
  chain_request_verdict verdict =
      n == chain_request_slot ? chain_request_take(text, length, &request) : request_runs;
  if (verdict == request_too_long)
    return fail("refused: slot 1 would hold a command longer than the shell runs (" +
                std::to_string(chain_request_limit) +
                " bytes); the shell would take it as no request at all");
  // The shell stops with a fatal error when it is asked to run a request without a word.
  if (verdict == request_no_word)
    return fail(
        "refused: slot 1 would hold no command, and the next exit code 99 would stop the shell "
        "with \"wierd error - execit\"; to withdraw a request, store a harmless one: put " +
        std::string(file) + " 1 true");
  // A link at the path is never followed: whoever could put one there would choose the file
  // this overwrites. What is there is judged on the open descriptor, so nothing can be swapped
  // in between, and the rename below replaces the name itself, whatever it names by then.
  std::string path = file;
  mode_t mode = 0600;
  std::vector<std::string> slots;
  std::string bytes;
  int fd = open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP)
    return fail(path + ": a symbolic link, not followed; name the file itself");
  if (fd < 0 && errno != ENOENT) return fail(path + ": " + strerror(errno));
  if (fd >= 0) {
    struct stat st {};
    const char* refused = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
      refused = ": not a regular file";
    else if (st.st_uid != geteuid())
      refused = ": not a file of your own; left unchanged";
    if (refused) {
      close(fd);
      return fail(path + refused);
    }
    if (!read_whole(fd, &bytes)) return fail(path + ": " + strerror(errno));
    mode = st.st_mode & 07777;
  }
  if (!load_slots(bytes, &slots)) return fail(path + ": not a slot file; left unchanged");
  slots[n - 1] = text;
  return replace_file(path, lay_out(slots), mode);
}

int get(const char* file, int n) {
  struct stat st {};
  if (stat(file, &st) != 0) return fail(std::string(file) + ": " + strerror(errno));
  slot_header_record header;
  int handle = slot_open(file, 0, &header);
  if (handle < 0) return fail(std::string(file) + ": not a slot file");
  std::vector<unsigned char> data(header.lengths[n - 1]);
  int ok = slot_read(handle, header, n, data.data(), static_cast<int>(data.size()));
  dos_close(handle);
  if (!ok) return fail(std::string(file) + ": slot " + std::to_string(n) + " cannot be read");
  size_t length = 0;
  while (length < data.size() && data[length] != 0) ++length;
  if (length > 0 && std::fwrite(data.data(), 1, length, stdout) != length)
    return fail("cannot write the slot to standard output");
  return std::fflush(stdout) == 0 ? 0 : fail("cannot write the slot to standard output");
}

int parse(const char* word) {
  int digit = 0;
  std::string path;
  if (!chain_word_parse(word, &digit, &path))
    return fail(std::string("not a chain word (-e, a digit 0-3, a path): ") + word);
  std::printf("%d\n%s\n", digit, path.c_str());
  return std::fflush(stdout) == 0 ? 0 : fail("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
  if (int rc = tool_help_or_version(argc, argv, "vurudoza-slot", usage_text); rc >= 0) return rc;
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "put" && argc == 5) {
    int n = slot_number(argv[3]);
    return n ? put(argv[2], n, argv[4]) : usage();
  }
  if (command == "get" && argc == 4) {
    int n = slot_number(argv[3]);
    return n ? get(argv[2], n) : usage();
  }
  if (command == "parse" && argc == 3) return parse(argv[2]);
  return usage();
}
