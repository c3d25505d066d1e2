// Fuzz target: the slot file reader and the request read on any exchange file, any slot number
// and any buffer size, through the in-memory DOS services or a real temporary file.
//
// Input: four control bytes, then the file. Bytes 0-1: the slot number (little-endian, signed);
// bytes 2-3: max (the same), of which the buffer gets exactly max bytes when max is at least 0.
// The high bit of byte 3 clear: in-memory services; set: a real file (max then 0-32767 still).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chain/protocol.h"
#include "chain/runner.h"
#include "chain/slot_file.h"
#include "chain/slot_format.h"
#include "platform/coding.h"
#include "platform/dos.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"
#include "test_dos.h"

namespace {

const std::string& real_path() {
  static const std::string path = "/tmp/vz-fuzz-slot-" + std::to_string(getpid());
  return path;
}

bool put_real_file(const std::string& bytes) {
  FILE* f = std::fopen(real_path().c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// What slot n holds by the header in the file's first bytes, cut at max; false when the file
// cannot deliver it all (the header is read the same way the reader does, independently).
bool expected_slot(const std::string& file, int n, int max, std::string* out) {
  if (file.size() < slot_header_size) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(file.data());
  uint32_t offset = decode_u32(b + slot_offsets_offset + 4 * (n - 1));
  size_t length = decode_u16(b + slot_lengths_offset + 2 * (n - 1));
  if (length > static_cast<size_t>(max)) length = static_cast<size_t>(max);
  // Nothing to read is always read in full, wherever the slot lies.
  out->clear();
  if (length == 0) return true;
  if (offset > file.size() || file.size() - offset < length) return false;
  *out = file.substr(offset, length);
  return true;
}

void check_slot_read(const std::string& path, const std::string& file, int n, int max) {
  slot_header_record header;
  int handle = slot_open(path.c_str(), 0, &header);
  bool good_header = file.size() >= slot_header_size &&
                     decode_u16(reinterpret_cast<const unsigned char*>(file.data())) == slot_tag;
  if ((handle >= 0) != good_header) std::abort();
  if (handle < 0) return;
  // Exactly max bytes, so a write past them is caught by the address checker.
  std::vector<unsigned char> buffer(max > 0 ? static_cast<size_t>(max) : 0);
  int ok = slot_read(handle, header, n, buffer.empty() ? nullptr : buffer.data(), max);
  if (ok != 0 && ok != 1) std::abort();
  bool in_range = n >= 1 && n <= slot_count && max >= 0;
  std::string want;
  bool can = in_range && expected_slot(file, n, max, &want);
  if (ok != (can ? 1 : 0)) std::abort();
  // An empty slot leaves nothing to compare (and no buffer to pass to memcmp).
  if (ok && !want.empty() && std::memcmp(buffer.data(), want.data(), want.size()) != 0)
    std::abort();
  dos_close(handle);
}

// The runner's read of slot 1: the request never holds a 0 byte, is the slot's text up to its
// first 0 byte, and is read only when that text is at most chain_request_limit bytes: whole,
// never cut.
void check_request(const std::string& path, const std::string& file) {
  chain_choice choice;
  choice.exchange_path = path;
  choice.request = "unchanged";
  int ok = read_request(&choice);
  std::string want;
  bool can = file.size() >= slot_header_size &&
             decode_u16(reinterpret_cast<const unsigned char*>(file.data())) == slot_tag &&
             expected_slot(file, 1, chain_request_limit + 1, &want);
  want = want.substr(0, want.find('\0'));
  if (want.size() > chain_request_limit) can = false;
  if (ok != (can ? 1 : 0)) std::abort();
  const std::string& got = choice.request;
  if (got.size() > chain_request_limit || got.find('\0') != std::string::npos) std::abort();
  if (ok && got != want) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int n = decode_s16(data);
  bool real = data[3] & 0x80;
  int max = static_cast<int16_t>(data[2] | (real ? data[3] & 0x7F : data[3]) << 8);
  std::string file(reinterpret_cast<const char*>(data) + 4, size - 4);
  shell_state_reset();
  std::string path;
  if (real) {
    if (!put_real_file(file)) return 0;
    dos_use(nullptr);
    path = real_path();
  } else {
    test_dos_start();
    path = "/x";
    test_dos.files[path] = file;
  }
  check_slot_read(path, file, n, max);
  check_request(path, file);
  if (real) {
    unlink(path.c_str());
  } else {
    test_dos_stop();
  }
  shell_state_reset();
  return 0;
}
