#pragma once
// The fixed and scanned fields of a ":61:" statement line.
#include <string>
#include <string_view>

struct MT940StatementLine
{
    std::string bookingDate;  // the six-digit date, as date text
    std::string valueDate;    // the four-digit date, or the booking date without one
    std::string mark;         // "C", "D", "RC", "RD", ...
    std::string amount;       // amount text
    std::string amountText;   // the amount's characters as the line gives them, when not read
    std::string amountDigits; // the amount's digits and decimal mark as the line gives them
    // They are a number with a decimal comma (or point), followed by the
    // transaction type or the end of the line; else the amount is none.
    bool amountRead = false;
    std::string bookingDateText, valueDateText; // the dates as the line gives them
};

// Money in: a credit, or the reversal of a debit.
bool MT940IsCreditMark(std::string_view mark);
// Money out: a debit, or the reversal of a credit.
bool MT940IsDebitMark(std::string_view mark);
// The counter-party's role for a mark: "Dbtr" for money in, "Cdtr" otherwise.
std::string MT940PartyRole(std::string_view mark);
// "CRDT" for money in, "DBIT" otherwise.
std::string MT940CdtDbtInd(std::string_view mark);

// Takes a statement line apart. A line too short for a field gives an empty
// or shortened piece, which the conversions turn into what they make of it.
MT940StatementLine ParseMT940StatementLine(std::string_view line);
