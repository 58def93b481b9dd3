#pragma once
// Byte order in one place: unsigned numbers of one to eight bytes read from
// and written to bytes, little-endian (the zip format's order, least
// significant byte first) or big-endian (MacBinary and AppleDouble headers).
// The bytes are a text, a raw buffer or a MemoryBlock; a MemoryBlock keeps its
// bounds checks, the others are the caller's to check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zip/MemoryBlock.h"

namespace zip::ByteOrder {

inline uint8_t ByteAt(std::string_view b, size_t o)
{
    return static_cast<uint8_t>(b[o]);
}
inline uint8_t ByteAt(const uint8_t *b, size_t o)
{
    return b[o];
}
inline uint8_t ByteAt(const MemoryBlock &b, size_t o)
{
    return b.Byte(o);
}
inline void SetByteAt(std::string &b, size_t o, uint8_t v)
{
    b[o] = static_cast<char>(v);
}
inline void SetByteAt(uint8_t *b, size_t o, uint8_t v)
{
    b[o] = v;
}
inline void SetByteAt(MemoryBlock &b, size_t o, uint8_t v)
{
    b.SetByte(o, v);
}

// The width bytes from offset o as a number.
template <class Bytes> uint64_t ReadLE(const Bytes &b, size_t o, size_t width)
{
    uint64_t v = 0;
    for (size_t i = width; i-- > 0;)
        v = (v << 8) | ByteAt(b, o + i);
    return v;
}
template <class Bytes> uint64_t ReadBE(const Bytes &b, size_t o, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v = (v << 8) | ByteAt(b, o + i);
    return v;
}
template <class Bytes> uint16_t LE16(const Bytes &b, size_t o)
{
    return static_cast<uint16_t>(ReadLE(b, o, 2));
}
template <class Bytes> uint32_t LE32(const Bytes &b, size_t o)
{
    return static_cast<uint32_t>(ReadLE(b, o, 4));
}
template <class Bytes> uint16_t BE16(const Bytes &b, size_t o)
{
    return static_cast<uint16_t>(ReadBE(b, o, 2));
}
template <class Bytes> uint32_t BE32(const Bytes &b, size_t o)
{
    return static_cast<uint32_t>(ReadBE(b, o, 4));
}

// Writes the low width bytes of v at offset o.
template <class Bytes> void WriteLE(Bytes &b, size_t o, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i, v >>= 8)
        SetByteAt(b, o + i, static_cast<uint8_t>(v & 0xFF));
}
template <class Bytes> void WriteBE(Bytes &b, size_t o, uint64_t v, size_t width)
{
    for (size_t i = width; i-- > 0; v >>= 8)
        SetByteAt(b, o + i, static_cast<uint8_t>(v & 0xFF));
}

// Appends the low width bytes of v.
inline void AppendLE(std::string &b, uint64_t v, size_t width)
{
    b.resize(b.size() + width);
    WriteLE(b, b.size() - width, v, width);
}
inline void AppendBE(std::string &b, uint64_t v, size_t width)
{
    b.resize(b.size() + width);
    WriteBE(b, b.size() - width, v, width);
}

inline uint16_t Swap16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
inline uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

} // namespace zip::ByteOrder
