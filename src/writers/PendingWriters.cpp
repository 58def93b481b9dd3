// Stand-ins until the statement and spreadsheet writers land; they keep the
// job protocol so an export ends with a clear message and writes nothing.
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "writers/Writers.h"

namespace {
void notAvailable(const char *format)
{
    CAMTMT940::AddError(std::string("Exporteren naar ") + format + " is nog niet beschikbaar.\n");
    CAMTMT940::bBANKklaar = true;
}
} // namespace

void writers::WriteHTML()
{
    notAvailable("HTML");
}
void writers::WriteCAMT053(int64_t)
{
    notAvailable("CAMT.053");
}
void writers::WriteOFX()
{
    notAvailable("OFX");
}
void writers::WriteMT940(int64_t)
{
    notAvailable("MT940");
}

double writers::dGetSaldo(const std::string &, const std::string &, const std::string &)
{
    throw platform::RuntimeException("dGetSaldo is not available yet");
}
