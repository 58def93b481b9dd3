#pragma once
// The information forms that take the gathered ":86:" text of an entry apart
// into columns of its row. Which form runs depends on the bank dialect.
#include <string>

#include "readers/MT940Dialect.h"
#include "statements/StatementRow.h"

namespace MT940InfoForms {

// Chooses the dialect's form and runs it under a guard: a form that runs out
// of elements stops, keeps what it wrote, and the whole text goes to Ustrd.
// The plain and subfield forms also remove every "|" from the text.
void Apply(MT940Dialect dialect, std::string &info, const std::string &mark, StatementRow &row);

// The single forms; they throw std::out_of_range when a key lacks its value.
void SubfieldForm(std::string &info, StatementRow &row);
void PlainForm(std::string &info, StatementRow &row);
// Gives true when it acted on at least one key.
bool KeywordFormA(const std::string &info, MT940Dialect dialect, const std::string &mark,
                  StatementRow &row);
// Gives true when it applied a variant.
bool LabelForm(const std::string &info, const std::string &mark, StatementRow &row);
void RemittanceFallback(const std::string &info, StatementRow &row);
void KeywordFormB(const std::string &info, const std::string &mark, StatementRow &row);
void KeywordFormC(const std::string &info, const std::string &mark, StatementRow &row);

} // namespace MT940InfoForms
