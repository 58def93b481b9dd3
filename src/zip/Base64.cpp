/*
 * Packs three bytes into a 24-bit number and cuts it into four 6-bit symbols to encode; to decode,
 * shifts symbols into an accumulator and takes out a byte as soon as eight bits are there. Neither
 * direction keeps state between calls.
 */
#include "zip/Base64.h"

#include <cstdint>

namespace zip::Base64 {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string Encode(std::string_view bytes, size_t lineLength)
{
    std::string flat;
    flat.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                     static_cast<uint8_t>(bytes[i + 1]) << 8 | static_cast<uint8_t>(bytes[i + 2]);
        flat += kAlphabet[v >> 18];
        flat += kAlphabet[(v >> 12) & 63];
        flat += kAlphabet[(v >> 6) & 63];
        flat += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Absent bytes count as zero bits: the single byte 0x41 gives v = 0x410000, so both
        // symbols have value 16 and the output is "QQ==".
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        flat += kAlphabet[v >> 18];
        flat += kAlphabet[(v >> 12) & 63];
        flat += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        flat += '=';
    }
    if (lineLength == 0 || flat.size() <= lineLength)
        return flat;
    std::string out;
    for (size_t k = 0; k < flat.size(); k += lineLength) {
        if (k)
            out += "\r\n";
        out.append(flat, k, lineLength);
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text)
{
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    int pad = 0;
    size_t symbols = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c == '=') {
            ++pad;
            ++symbols;
            continue;
        }
        int v = valueOf(c);
        if (v < 0 || pad > 0)
            return std::nullopt;
        ++symbols;
        // Old bits may run off the top of acc; at most the low 12 are still needed at this point.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Catches cut-off text and also "A===", which has four symbols but three pads.
    if (symbols % 4 != 0 || pad > 2)
        return std::nullopt;
    return out;
}

} // namespace zip::Base64
