/*
 * Finds central directory records in an archive held as a byte string and reads or overwrites
 * little-endian fields in it. The lookup by name and the fixture's constructor both start at the
 * end record and step from record to record by the lengths stored in each. The fixture copies the
 * records when it is built, so bytes have to be patched before that. Offsets passed to the helpers
 * must lie inside the string.
 */
#include "ZipFixture.h"

#include "ZipTestUtil.h"

#include <stdexcept>

namespace ziptest {

void put16(std::string &b, size_t o, uint16_t v)
{
    b[o] = static_cast<char>(v & 0xFF);
    b[o + 1] = static_cast<char>(v >> 8);
}

void put32(std::string &b, size_t o, uint32_t v)
{
    put16(b, o, static_cast<uint16_t>(v));
    put16(b, o + 2, static_cast<uint16_t>(v >> 16));
}

uint32_t get32(const std::string &b, size_t o)
{
    uint32_t v = 0;
    // Goes from the high byte down; the cast keeps bytes above 0x7F from being sign-extended.
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<uint8_t>(b[o + k]);
    return v;
}

static uint16_t get16(const std::string &b, size_t o)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[o]) | static_cast<uint8_t>(b[o + 1]) << 8);
}

size_t centralOffset(const std::string &b, const std::string &name)
{
    // Searches backwards, because the end record comes last and member data could contain the same
    // four bytes.
    size_t eocd = b.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos)
        throw std::runtime_error("no end record");
    size_t p = get32(b, eocd + 16);
    uint16_t count = get16(b, eocd + 10);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t n = get16(b, p + 28), e = get16(b, p + 30), c = get16(b, p + 32);
        if (b.compare(p + 46, n, name) == 0 && n == name.size())
            return p;
        p += 46 + n + e + c;
    }
    throw std::runtime_error("no member " + name);
}

ZipFixture::ZipFixture(std::string bytes)
    : stream_(std::make_unique<zip::MemoryBinaryStream>(std::move(bytes)))
{
    const std::string &b = stream_->Data();
    size_t eocd = b.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos)
        throw std::runtime_error("no end record");
    size_t p = get32(b, eocd + 16);
    uint16_t count = get16(b, eocd + 10);
    for (uint16_t i = 0; i < count; ++i) {
        FixtureMember m;
        uint16_t n = get16(b, p + 28), e = get16(b, p + 30), c = get16(b, p + 32);
        m.name = b.substr(p + 46, n);
        m.state.header = zip::MemoryBlock::FromString(b.substr(p, 46));
        m.state.header.SetLittleEndian(true);
        m.localOffset = get32(b, p + 42);
        members_.push_back(std::move(m));
        p += 46 + n + e + c;
    }
    stream_->SetLittleEndian(true);
}

ZipFixture ZipFixture::FromFile(const std::filesystem::path &p)
{
    return ZipFixture(readFile(p));
}

FixtureMember &ZipFixture::Member(const std::string &name)
{
    for (auto &m : members_)
        if (m.name == name)
            return m;
    throw std::runtime_error("no member " + name);
}

} // namespace ziptest
