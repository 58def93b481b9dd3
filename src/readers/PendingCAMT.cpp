// Stand-ins until the CODA and OFX readers land; they keep the job
// protocol so an import ends with a clear message.
#include "statements/CAMTMT940.h"
#include "statements/CAMTMT940class.h"

namespace {
void notAvailable(const CAMTMT940class &reader, const char *format)
{
    CAMTMT940::AddError(std::string("Het inlezen van ") + format +
                        " is nog niet beschikbaar: " + reader.fFile.Name() + "\n");
    CAMTMT940::bBANKklaar = true;
}
} // namespace

void CAMTMT940class::ReadCODA()
{
    notAvailable(*this, "CODA");
}
void CAMTMT940class::ReadOFX10()
{
    notAvailable(*this, "OFX");
}
