/*
 * Prepares text for XML in two steps that callers chain: escaping first, byte by byte, then UTF-8
 * repair. Escaping adds only ASCII, so it cannot split or damage a multi-byte character before the
 * repair sees it.
 */
#include "platform/utf8.h"
#include "writers/ODSwrite.h"

std::string ODSwrite::escapeXMLdata(std::string_view text)
{
    std::string out;
    // Room for some escapes: 80 bytes reserve 90, and more than that simply grows.
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\n':
            out += "&#xA;";
            break;
        case '\r':
            // An XML parser reads a bare carriage return as a line feed; the reference keeps it.
            out += "&#xD;";
            break;
        case '\t':
            out += ch;
            break;
        default:
            // XML cannot hold the other C0 controls, nor U+FFFE and U+FFFF
            // (EF BF BE, EF BF BF): they go, as code 26 always did.
            if (static_cast<unsigned char>(ch) < 0x20)
                break;
            if (static_cast<unsigned char>(ch) == 0xEF && i + 2 < text.size() &&
                static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(text[i + 2]) == 0xBE ||
                 static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
                // With the loop's own step this skips all three bytes.
                i += 2;
                break;
            }
            out += ch;
        }
    }
    return out;
}

std::string ODSwrite::MakeValidUTF8(const std::string &text, bool modifiedNul)
{
    return platform::RepairUTF8(text, modifiedNul);
}
