#pragma once
// Little-endian integers in the host's records and our tally, decoded byte by byte so that no
// struct is ever laid over a buffer.

#include <cstdint>

namespace quorveln {

inline uint16_t DecodeUint16Le(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t DecodeUint32Le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t DecodeInt32Le(const uint8_t* p) { return static_cast<int32_t>(DecodeUint32Le(p)); }

inline uint64_t DecodeUint64Le(const uint8_t* p) {
  return DecodeUint32Le(p) | (static_cast<uint64_t>(DecodeUint32Le(p + 4)) << 32);
}

inline void EncodeUint16Le(uint16_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeUint32Le(uint32_t value, uint8_t* p) {
  EncodeUint16Le(static_cast<uint16_t>(value & 0xFFFF), p);
  EncodeUint16Le(static_cast<uint16_t>(value >> 16), p + 2);
}

inline void EncodeUint64Le(uint64_t value, uint8_t* p) {
  EncodeUint32Le(static_cast<uint32_t>(value), p);
  EncodeUint32Le(static_cast<uint32_t>(value >> 32), p + 4);
}

}  // namespace quorveln
