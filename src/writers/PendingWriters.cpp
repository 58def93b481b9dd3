// Stand-ins until the CAMT.053 and spreadsheet writers land; they keep the
// job protocol so an export ends with a clear message and writes nothing.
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
void CAMTMT940class::WriteCAMT053(int64_t)
{
    notAvailable("CAMT.053");
}
