// Reading fixed-size numbers out of file bytes, in either byte order. Callers check the bounds.
#pragma once

#include <cstdint>

namespace ximabytes {

inline uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline uint16_t be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint16_t u16(const uint8_t *p, bool littleEndian) { return littleEndian ? le16(p) : be16(p); }
inline uint32_t u32(const uint8_t *p, bool littleEndian) { return littleEndian ? le32(p) : be32(p); }

} // namespace ximabytes
