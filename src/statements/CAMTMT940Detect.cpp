// Statement type from the first bytes of a file; the name plays no part.
#include "statements/CAMTMT940.h"

namespace CAMTMT940 {

namespace {
constexpr size_t kHeadBytes = 5000;

bool has(std::string_view head, std::string_view marker)
{
    return head.find(marker) != std::string_view::npos;
}
} // namespace

std::string TypeOfHead(std::string_view head)
{
    if (head.size() > kHeadBytes)
        head = head.substr(0, kHeadBytes);
    // camt.052 has its namespace test too: its root element and group header
    // are often on separate lines, where the element test misses them.
    if (has(head, "ToCstmrStmt><GrpHdr>") || has(head, "xsd:camt.053") ||
        has(head, "xsd:camt.054") || has(head, "xsd:camt.052") ||
        has(head, "<BkToCstmrAcctRpt><GrpHdr>"))
        return std::string(kTypeCAMT);
    if (has(head, ":100") && has(head, ":OFXSGML"))
        return std::string(kTypeOFX);
    if (has(head, ":20:") && has(head, ":25:"))
        return std::string(kTypeMT940);
    if (head.size() >= 128 && head.substr(0, 5) == "00000" && head[127] == '2')
        return std::string(kTypeCODA);
    return std::string(kTypeUnknown);
}

std::string TypeOfFile(const platform::FolderItem &file)
{
    try {
        if (file.IsNil() || !file.Exists() || file.IsFolder())
            return std::string(kTypeUnknown);
        return TypeOfHead(platform::ReadFileHead(file.Path(), kHeadBytes));
    } catch (const std::exception &) {
        return std::string(kTypeUnknown);
    }
}

std::string sGetTypeBank(int64_t index)
{
    if (index < 0 || index >= int64_t(fBankFiles.size()))
        return std::string(kTypeUnknown);
    return TypeOfFile(fBankFiles[size_t(index)]);
}

} // namespace CAMTMT940
