// The slot file layout, shared by the shell's reader and the vurudoza-slot tool.
//
//   offset 0    2 bytes   tag, 200
//   offset 2    64 x 4    slot n's byte position from the start of the file (n = 1..64)
//   offset 258  64 x 2    slot n's byte count
//   then the slots' data, anywhere in the file (order and overlaps are not checked)
//
// All numbers are little-endian. A file shorter than the header, or with another tag, holds
// no slots at all.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/coding.h"

constexpr int slot_count = 64;
constexpr uint16_t slot_tag = 200;
constexpr size_t slot_tag_offset = 0;
constexpr size_t slot_offsets_offset = 2;
constexpr size_t slot_lengths_offset = slot_offsets_offset + 4 * slot_count;  // 258
constexpr size_t slot_header_size = slot_lengths_offset + 2 * slot_count;     // 386

struct slot_header_record {
  uint16_t tag = slot_tag;
  uint32_t offsets[slot_count] = {};
  uint16_t lengths[slot_count] = {};
};

// Reads the header from its slot_header_size bytes.
void slot_header_decode(const unsigned char* bytes, slot_header_record* header);
// Writes the header as its slot_header_size bytes.
void slot_header_encode(const slot_header_record& header, unsigned char* bytes);
