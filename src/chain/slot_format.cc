// Decoding and encoding the slot file header, field by field in little-endian order.
#include "chain/slot_format.h"

// Stores whatever tag the bytes hold; slot_open compares it with slot_tag afterwards.
void slot_header_decode(const unsigned char* bytes, slot_header_record* header) {
  header->tag = decode_u16(bytes + slot_tag_offset);
  for (int i = 0; i < slot_count; ++i) {
    // Slot 64 (i = 63) has its position at byte 254 and its length at byte 384.
    header->offsets[i] = decode_u32(bytes + slot_offsets_offset + 4 * i);
    header->lengths[i] = decode_u16(bytes + slot_lengths_offset + 2 * i);
  }
}

// Sets every one of the 386 bytes, so slot_open can pass an uninitialised buffer.
void slot_header_encode(const slot_header_record& header, unsigned char* bytes) {
  encode_u16(bytes + slot_tag_offset, header.tag);
  for (int i = 0; i < slot_count; ++i) {
    encode_u32(bytes + slot_offsets_offset + 4 * i, header.offsets[i]);
    encode_u16(bytes + slot_lengths_offset + 2 * i, header.lengths[i]);
  }
}
