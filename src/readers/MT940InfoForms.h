#pragma once
// The information forms that take the gathered ":86:" text of an entry apart
// into columns of its row. Which form runs depends on the bank dialect.
#include <string>

#include "readers/MT940Dialect.h"
#include "readers/MT940Row.h"

namespace MT940InfoForms {

// Chooses the dialect's form and runs it under a guard: a form that runs out
// of elements stops, keeps what it wrote, and the whole text goes to Ustrd.
// The plain and subfield forms also remove every "|" from the text.
void Apply(MT940Dialect dialect, std::string &info, const std::string &mark, MT940Row &row);

// The single forms; they throw std::out_of_range when a key lacks its value.
void SubfieldForm(std::string &info, MT940Row &row);
void PlainForm(std::string &info, MT940Row &row);
// Gives true when it acted on at least one key.
bool KeywordFormA(const std::string &info, MT940Dialect dialect, const std::string &mark,
                  MT940Row &row);
// Gives true when it applied a variant.
bool LabelForm(const std::string &info, const std::string &mark, MT940Row &row);
void RemittanceFallback(const std::string &info, MT940Row &row);
void KeywordFormB(const std::string &info, const std::string &mark, MT940Row &row);
void KeywordFormC(const std::string &info, const std::string &mark, MT940Row &row);

} // namespace MT940InfoForms
