#pragma once
// Tells the kind of a statement file from its first 5000 bytes with the markers
// the import's file type detection looks for, and the MT940 dialect from its
// first two lines.
#include "StatementColumns.h"

#include <fstream>
#include <string>

namespace bench {

inline Kind DetectKind(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::string head(5000, '\0');
    f.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(f.gcount()));
    auto has = [&](const char *m) { return head.find(m) != std::string::npos; };
    if (has("ToCstmrStmt><GrpHdr>") || has("xsd:camt.053") || has("xsd:camt.054") ||
        has("<BkToCstmrAcctRpt><GrpHdr>"))
        return Kind::Camt;
    if (has(":100") && has(":OFXSGML"))
        return Kind::Ofx;
    if (has(":20:") && has(":25:")) {
        size_t eol = head.find_first_of("\r\n");
        std::string first = head.substr(0, eol);
        size_t start2 = head.find_first_not_of("\r\n", eol);
        std::string second = start2 == std::string::npos
                                 ? ""
                                 : head.substr(start2, head.find_first_of("\r\n", start2) - start2);
        if (first.find("INGBNL2A") != std::string::npos)
            return Kind::Mt940Ing;
        if (first == ":940:" && second.rfind(":20:940S", 0) == 0)
            return Kind::Mt940Rabobank;
        return Kind::Mt940Other;
    }
    if (head.size() >= 128 && head.compare(0, 5, "00000") == 0 && head[127] == '2')
        return Kind::Coda;
    return Kind::Unknown;
}

} // namespace bench
