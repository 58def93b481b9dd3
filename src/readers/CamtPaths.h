#pragma once
// Where the camt reader puts the text of an element that holds a value: one
// table of paths of tags below a fixed element (the group header, statement,
// entry, balance or transaction detail), each naming its column or party
// field and the form the text goes in. A path is looked up by its last tag
// when the element ends; the first path that matches wins.
#include <array>
#include <cstdint>
#include <span>

#include "readers/CamtTags.h"
#include "statements/StatementSchema.h"

namespace camt {

// The element a path starts below, and so which values it fills.
enum class Scope : uint8_t { Group, Statement, Entry, Balance, Detail, Debtor, Creditor };

// What the text becomes.
enum class Form : uint8_t {
    Text,       // the column's value
    Amount,     // a decimal amount; its currency is noted
    Rate,       // a decimal rate
    Currency,   // a currency code of three capitals
    Mark,       // CRDT or DBIT
    Date,       // the date part of a Dt or DtTm
    Account,    // the statement's account, also counted among the import's accounts
    EntryCount, // the number of entries the statement announces
    List,       // one more line of the field, after a "|"
    EntryInfo,  // the entry's AddtlNtryInf, also for detail rows already written
};

// The fields of a party of a transaction detail.
enum PartyField : uint8_t { pNm, pCtry, pAdress, pIBAN, pAgentBIC, pOwnBIC, pFieldCount };

// Tags of a path that stand for more than one element.
inline constexpr uint8_t tAnyAmount = tTagCount;    // TxAmt, CntrValAmt or AnncdPstngAmt
inline constexpr uint8_t tAnyDepth = tTagCount + 1; // first in a path: any elements

struct PathRule
{
    Scope scope;
    uint8_t target; // a StatementSchema::Col, or a PartyField for a party
    Form form;
    uint8_t length;
    std::array<uint8_t, 5> path; // below the scope's element; the last is the leaf
};

// The rules of the scopes a handler reads (Detail also takes Debtor and
// Creditor) whose path ends in leaf, in the order they are tried.
std::span<const PathRule *const> RulesOf(Scope scope, uint8_t leaf);

// Whether the elements of the tag stack (depth tags, the current element
// last) below the one at index base are the path, whose last tag is the
// current element's: a party's Pty wrapper of newer versions is passed over,
// tAnyAmount stands for any amount element, a first tAnyDepth for any
// elements. A path names no Pty. PathAtPlain looks at every element for a
// wrapper; PathAt gives the same, comparing at once where there can be none.
bool PathAt(const uint8_t *tags, size_t depth, size_t base, const uint8_t *path, size_t length);
bool PathAtPlain(const uint8_t *tags, size_t depth, size_t base, const uint8_t *path,
                 size_t length);

} // namespace camt
