// Stand-in until the MT940 reader lands; it keeps the job protocol so an
// import ends with a clear message.
#include "statements/CAMTMT940.h"
#include "statements/CAMTMT940class.h"

void CAMTMT940class::ReadMT940()
{
    CAMTMT940::AddError("Het inlezen van MT940 is nog niet beschikbaar: " + fFile.Name() + "\n");
    CAMTMT940::bBANKklaar = true;
}
