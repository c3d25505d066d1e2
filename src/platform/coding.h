// Little-endian integers in byte buffers: the exchange file's header and compiled terminfo
// entries are both laid out this way, whatever the machine's own order.
#pragma once
#include <cstdint>

inline uint16_t decode_u16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t decode_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// The signed readings, two's complement as the writer meant them.
inline int decode_s16(const unsigned char* p) {
  return static_cast<int16_t>(decode_u16(p));
}
inline int32_t decode_s32(const unsigned char* p) {
  return static_cast<int32_t>(decode_u32(p));
}
inline void encode_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void encode_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
