// Stand-in until the CAMT.053 writer lands: it keeps the job protocol, so an
// export ends with a clear message and writes nothing.
#include "statements/CAMTMT940.h"
#include "writers/Writers.h"

namespace {
void notAvailable(const char *format)
{
    CAMTMT940::AddError(std::string("Exporteren naar ") + format + " is nog niet beschikbaar.\n");
    CAMTMT940::bBANKklaar = true;
}
} // namespace

void writers::WriteCAMT053(int64_t)
{
    notAvailable("CAMT.053");
}
