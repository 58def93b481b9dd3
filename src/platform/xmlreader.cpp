/*
 * Feeds document bytes to expat and turns its C callbacks into virtual calls on a derived reader.
 * Bytes arrive through Parse(), or through Buffer() followed by ParseBuffer(); inside those calls
 * expat runs the static callbacks, which get the reader back from the user data pointer and call
 * StartElement, Characters and EndElement. Both routes share errorCode_ and aborted_: once either
 * is set, further input is refused, so a reader serves one document. A handler ends the parse
 * through Abort(), whose message and position stay as the result.
 */
#include "platform/xmlreader.h"

#include <expat.h>

#include <climits>
#include <cstring>

#include "platform/text.h"

namespace platform {

namespace {

bool nameIs(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (EqualsCI(name, n))
            return true;
    return false;
}

// Expat asks here for an encoding it has no decoder for. The map gives the code point of each
// single byte; an error return makes the parse fail as an unknown encoding.
int onUnknownEncoding(void *, const char *name, XML_Encoding *info)
{
    bool cp1252 = nameIs(name, {"windows-1252", "cp1252", "x-cp1252"});
    bool latin9 = nameIs(name, {"iso-8859-15", "latin-9", "latin9"});
    if (!cp1252 && !latin9)
        return XML_STATUS_ERROR;
    // Both encodings differ from Latin-1 in a few places, so the map starts as byte equals code
    // point and the differing bytes are overwritten below.
    for (int b = 0; b < 256; ++b)
        info->map[b] = b;
    if (cp1252) {
        for (int b = 0x80; b < 0xA0; ++b)
            info->map[b] = kWindows1252High[size_t(b - 0x80)];
    } else {
        info->map[0xA4] = 0x20AC;
        info->map[0xA6] = 0x0160;
        info->map[0xA8] = 0x0161;
        info->map[0xB4] = 0x017D;
        info->map[0xB8] = 0x017E;
        info->map[0xBC] = 0x0152;
        info->map[0xBD] = 0x0153;
        info->map[0xBE] = 0x0178;
    }
    // No convert function is needed because no map entry is negative, so there are no multi-byte
    // sequences.
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

} // namespace

XmlEventReader::XmlEventReader(const std::string &encoding)
{
    // A null encoding makes expat follow the document's own declaration; a name given here
    // overrides it.
    parser_ = XML_ParserCreate(encoding.empty() ? nullptr : encoding.c_str());
    if (!parser_)
        return;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlEventReader::onStart, &XmlEventReader::onEnd);
    XML_SetCharacterDataHandler(parser_, &XmlEventReader::onText);
    // No DTD tricks in a bank file: entity declarations stop the parse and
    // external entities are never loaded.
    XML_SetEntityDeclHandler(parser_, &XmlEventReader::onEntityDecl);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(parser_, &onUnknownEncoding, nullptr);
}

XmlEventReader::~XmlEventReader()
{
    if (parser_)
        XML_ParserFree(parser_);
}

bool XmlEventReader::Parse(std::string_view piece, bool isFinal)
{
    if (!parser_) {
        fail(-1, "XML parser could not be created");
        return false;
    }
    // Both flags are tested because Abort() leaves the error code at 0.
    if (aborted_ || errorCode_ != 0)
        return false;
    // Feed in chunks that fit expat's int length.
    constexpr size_t kChunk = 1 << 24;
    // The body runs at least once, so an empty final piece still reaches expat and the check for a
    // complete document is made.
    do {
        size_t n = std::min(piece.size(), kChunk);
        // Only the last chunk of a final piece is marked final: 40 MiB goes in as 16, 16 and 8
        // MiB, and just the 8 carries the flag.
        bool last = isFinal && n == piece.size();
        if (XML_Parse(parser_, piece.data(), int(n), last ? 1 : 0) != XML_STATUS_OK) {
            // After Abort() expat reports its own "aborted" error, which would replace the
            // handler's message.
            if (!aborted_) {
                XML_Error code = XML_GetErrorCode(parser_);
                fail(int(code), XML_ErrorString(code));
            }
            return false;
        }
        piece.remove_prefix(n);
    } while (!piece.empty());
    return true;
}

char *XmlEventReader::Buffer(size_t size)
{
    if (!parser_) {
        fail(-1, "XML parser could not be created");
        return nullptr;
    }
    if (aborted_ || errorCode_ != 0)
        return nullptr;
    // The cast to int below would change a larger size, so it is refused under expat's
    // out-of-memory code.
    if (size > size_t(INT_MAX)) {
        fail(int(XML_ERROR_NO_MEMORY), XML_ErrorString(XML_ERROR_NO_MEMORY));
        return nullptr;
    }
    void *buffer = XML_GetBuffer(parser_, int(size));
    if (!buffer) {
        XML_Error code = XML_GetErrorCode(parser_);
        fail(int(code), XML_ErrorString(code));
    }
    return static_cast<char *>(buffer);
}

bool XmlEventReader::ParseBuffer(size_t length, bool isFinal)
{
    if (!parser_) {
        fail(-1, "XML parser could not be created");
        return false;
    }
    if (aborted_ || errorCode_ != 0)
        return false;
    // Parses in place what the caller read into the last Buffer(); length must not exceed the size
    // asked for there.
    if (XML_ParseBuffer(parser_, int(length), isFinal ? 1 : 0) != XML_STATUS_OK) {
        if (!aborted_) {
            XML_Error code = XML_GetErrorCode(parser_);
            fail(int(code), XML_ErrorString(code));
        }
        return false;
    }
    return true;
}

void XmlEventReader::Abort(const std::string &message)
{
    // The first abort wins. Expat may still deliver a few callbacks after being stopped, and a
    // second message must not hide the first.
    if (aborted_)
        return;
    fail(0, message);
    aborted_ = true;
    XML_StopParser(parser_, XML_FALSE);
}

void XmlEventReader::fail(int code, const std::string &message)
{
    errorCode_ = code;
    errorMessage_ = message;
    if (parser_) {
        errorLine_ = int64_t(XML_GetCurrentLineNumber(parser_));
        // Expat counts lines from 1 but columns from 0, hence the one added here.
        errorColumn_ = int64_t(XML_GetCurrentColumnNumber(parser_)) + 1;
    }
}

int64_t XmlEventReader::CurrentByteIndex() const
{
    return parser_ ? int64_t(XML_GetCurrentByteIndex(parser_)) : -1;
}

int64_t XmlEventReader::CurrentLine() const
{
    return parser_ ? int64_t(XML_GetCurrentLineNumber(parser_)) : 0;
}

std::string_view XmlEventReader::Attribute(std::string_view localName) const
{
    if (!attrs_)
        return {};
    // The array holds names and values in turn up to a null pointer. With two attributes of the
    // same local part, such as a:id and b:id, the first one is returned.
    for (const char **a = attrs_; a[0] && a[1]; a += 2)
        if (LocalName(a[0]) == localName)
            return a[1];
    return {};
}

std::string_view XmlEventReader::LocalName(std::string_view name)
{
    const void *colon = memrchr(name.data(), ':', name.size());
    if (!colon)
        return name;
    const size_t at = size_t(static_cast<const char *>(colon) - name.data());
    // Cuts after the last colon: in "ns2:Amt" it stands at 3, so the result starts at 4 and is
    // "Amt".
    return name.substr(at + 1);
}

std::string XmlEventReader::DeclaredEncoding(std::string_view head)
{
    // A byte-order mark is tested before the declaration, since it precedes any "<?xml" text and
    // the prefix test would fail on it.
    if (head.size() >= 3 && std::memcmp(head.data(), "\xEF\xBB\xBF", 3) == 0)
        return "UTF-8";
    if (head.size() >= 2 && (std::memcmp(head.data(), "\xFF\xFE", 2) == 0 ||
                             std::memcmp(head.data(), "\xFE\xFF", 2) == 0))
        return "UTF-16";
    if (!StartsWith(head, "<?xml"))
        return {};
    size_t end = head.find("?>");
    // When head stops before "?>", end is npos and the whole head is searched.
    std::string_view decl = head.substr(0, end);
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return {};
    // The value ends at the same kind of quote that opened it, so encoding='utf-8' and
    // encoding="utf-8" both give utf-8.
    size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(decl.substr(at + 1, close - at - 1));
}

namespace {

// LocalName of expat's zero-terminated name in one pass: names are short,
// and a call to find the end and another to find the colon cost more.
std::string_view localNameOf(const char *name)
{
    const char *local = name;
    const char *end = name;
    for (; *end; ++end)
        if (*end == ':')
            local = end + 1;
    return std::string_view(local, size_t(end - local));
}

} // namespace

void XmlEventReader::onStart(void *self, const char *name, const char **attrs)
{
    auto *reader = static_cast<XmlEventReader *>(self);
    reader->attrs_ = attrs;
    reader->StartElement(localNameOf(name));
    // Expat's array lives only as long as this callback; clearing the pointer makes a later
    // Attribute() return empty instead of reading freed memory.
    reader->attrs_ = nullptr;
}

void XmlEventReader::onEnd(void *self, const char *name)
{
    auto *reader = static_cast<XmlEventReader *>(self);
    reader->EndElement(reader->endNames_ ? localNameOf(name) : std::string_view());
}

void XmlEventReader::onText(void *self, const char *text, int len)
{
    static_cast<XmlEventReader *>(self)->Characters(std::string_view(text, size_t(len)));
}

void XmlEventReader::onEntityDecl(void *self, const char *, int, const char *, int, const char *,
                                  const char *, const char *, const char *)
{
    auto *reader = static_cast<XmlEventReader *>(self);
    // Set only when this declaration is what stops the parse, so an earlier abort by a handler is
    // not reported as a refused entity.
    if (!reader->aborted_)
        reader->entityRefused_ = true;
    reader->Abort("entity declarations are not accepted");
}

} // namespace platform
