/*
 * Looks up a numbered text and falls back to the caller's when it is empty.
 */
#include "shared/LayoutText.h"

#include "shared/DECLenFUNCT.h"

namespace LayoutText {

std::string Or(int number, const char *layoutText)
{
    const std::string &t = DECLenFUNCT::Tekst(number);
    return t.empty() ? std::string(layoutText) : t;
}

} // namespace LayoutText
