// Stand-ins until the statement and spreadsheet writers land; they keep the
// job protocol so an export ends with a clear message and writes nothing.
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/CAMTMT940class.h"

namespace {
void notAvailable(const char *format)
{
    CAMTMT940::AddError(std::string("Exporteren naar ") + format + " is nog niet beschikbaar.\n");
    CAMTMT940::bBANKklaar = true;
}
} // namespace

void CAMTMT940class::WriteExcel()
{
    notAvailable("XLSX");
}
void CAMTMT940class::WriteHTML()
{
    notAvailable("HTML");
}
void CAMTMT940class::WriteCAMT053(int64_t)
{
    notAvailable("CAMT.053");
}
void CAMTMT940class::WriteOFX()
{
    notAvailable("OFX");
}
void CAMTMT940class::WriteMT940(int64_t)
{
    notAvailable("MT940");
}

double CAMTMT940class::dGetSaldo(const std::string &, const std::string &, const std::string &)
{
    throw platform::RuntimeException("dGetSaldo is not available yet");
}
