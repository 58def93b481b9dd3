#pragma once
// An event-driven XML reader over expat. Element names reach the handlers by
// their local part (a prefix such as "ns2:" is dropped), the document's
// declared encoding is honoured (windows-1252 and latin-9 besides expat's
// own), and external entities and entity declarations are refused.
#include <cstdint>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace platform {

class XmlEventReader
{
  public:
    // encoding: the encoding to read the document in, overriding its
    // declaration; empty to follow the declaration (UTF-8 when none).
    explicit XmlEventReader(const std::string &encoding = {});
    virtual ~XmlEventReader();
    XmlEventReader(const XmlEventReader &) = delete;
    XmlEventReader &operator=(const XmlEventReader &) = delete;

    // Feeds the next piece of the document; false when the document is not
    // well-formed or a handler called Abort(). isFinal asks the parser to
    // check that the document is complete.
    bool Parse(std::string_view piece, bool isFinal);
    // The same without a copy: Buffer() gives the parser's own room for the
    // next piece (at most INT_MAX bytes), the caller reads into it and hands
    // the number of bytes read to ParseBuffer(). Buffer() gives nullptr when
    // the parse has failed or no room can be had (ErrorMessage() says why).
    char *Buffer(size_t size);
    bool ParseBuffer(size_t length, bool isFinal);

    // Stops the parse from inside a handler; Parse() then returns false.
    void Abort(const std::string &message);

    // After a failed Parse(): expat's error code (0 for Abort()), a readable
    // message and where in the document it stopped (1-based line and column).
    int ErrorCode() const { return errorCode_; }
    const std::string &ErrorMessage() const { return errorMessage_; }
    int64_t ErrorLine() const { return errorLine_; }
    int64_t ErrorColumn() const { return errorColumn_; }
    // The parse was stopped because the document declares entities.
    bool EntityDeclarationRefused() const { return entityRefused_; }
    // Byte offset of the current event in the data fed so far.
    int64_t CurrentByteIndex() const;
    // 1-based line of the current event.
    int64_t CurrentLine() const;

    // Encoding named in the XML declaration at the start of a document, ""
    // when it has none; a byte-order mark gives "UTF-8" or "UTF-16".
    static std::string DeclaredEncoding(std::string_view head);
    // Local part of a possibly prefixed name.
    static std::string_view LocalName(std::string_view name);

  protected:
    // A reader that keeps what it needs of an element from its start may
    // spare the name lookup at its end: EndElement then gets an empty name.
    void SetEndNames(bool pass) { endNames_ = pass; }

    virtual void StartElement(std::string_view name) = 0;
    // The value of the started element's attribute of that local name, "" when
    // it has none; only while StartElement runs.
    std::string_view Attribute(std::string_view localName) const;
    virtual void EndElement(std::string_view name) = 0;
    // Character data in UTF-8, entity references decoded; an element's text
    // may come in several pieces.
    virtual void Characters(std::string_view text) = 0;

  private:
    static void onStart(void *self, const char *name, const char **attrs);
    static void onEnd(void *self, const char *name);
    static void onText(void *self, const char *text, int len);
    static void onEntityDecl(void *self, const char *, int, const char *, int, const char *,
                             const char *, const char *, const char *);
    void fail(int code, const std::string &message);

    XML_ParserStruct *parser_ = nullptr;
    int errorCode_ = 0;
    std::string errorMessage_;
    int64_t errorLine_ = 0;
    int64_t errorColumn_ = 0;
    bool aborted_ = false;
    bool entityRefused_ = false;
    bool endNames_ = true;
    const char **attrs_ = nullptr; // of the element being started
};

} // namespace platform
