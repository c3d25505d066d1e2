// Slot file bytes for the chain's tests: a header with the given slots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chain/slot_format.h"

struct slot_spec {
  int n;
  uint32_t offset;
  uint16_t length;
};

// A header with these slots, padded with '.' to size bytes; slot data is filled by the caller.
inline std::string slot_file(const std::vector<slot_spec>& slots, size_t size, uint16_t tag = 200) {
  slot_header_record h;
  h.tag = tag;
  for (const slot_spec& s : slots) {
    h.offsets[s.n - 1] = s.offset;
    h.lengths[s.n - 1] = s.length;
  }
  std::string bytes(slot_header_size, '\0');
  slot_header_encode(h, reinterpret_cast<unsigned char*>(bytes.data()));
  bytes.resize(size, '.');
  return bytes;
}
