#pragma once
// Window texts by number: the text of the current language, or the layout's
// Dutch text while no language table is loaded (the table's entry is empty).
#include <string>

namespace LayoutText {
std::string Or(int number, const char *layoutText);
} // namespace LayoutText
