#pragma once
// Tells the kind of a statement file as the import does: its file type from
// the first 5000 bytes, and for MT940 the dialect from the first two lines.
#include "StatementColumns.h"

#include <fstream>
#include <string>

#include "readers/MT940Dialect.h"
#include "statements/CAMTMT940.h"

namespace bench {

inline Kind DetectKind(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::string head(5000, '\0');
    f.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(f.gcount()));
    const std::string type = CAMTMT940::TypeOfHead(head);
    if (type == CAMTMT940::kTypeCAMT)
        return Kind::Camt;
    if (type == CAMTMT940::kTypeOFX)
        return Kind::Ofx;
    if (type == CAMTMT940::kTypeCODA)
        return Kind::Coda;
    if (type != CAMTMT940::kTypeMT940)
        return Kind::Unknown;
    const std::optional<MT940Dialect> dialect =
        DetectMT940Dialect(readers::SplitLines(readers::DecodeStatementText(head)));
    if (dialect == MT940Dialect::Ing)
        return Kind::Mt940Ing;
    if (dialect == MT940Dialect::Rabobank)
        return Kind::Mt940Rabobank;
    return Kind::Mt940Other;
}

} // namespace bench
