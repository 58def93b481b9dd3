#pragma once
// The event reader of camt.053, camt.052 and camt.054 documents. Each value
// is taken from its own element at its place in the message (Ntry/Amt, not an
// Amt of the entry's charges), and nothing carries over from one statement,
// balance, entry or transaction detail to the next. An entry gives one
// Transactions row, or one row per transaction detail of a batch entry.
//
// Element names are looked up once, at their start, and kept as small tags;
// the handlers compare tags, not texts, and take the place of a value from the
// table of CamtPaths. The detail rows of an entry are held
// until the entry ends, so that its AddtlNtryInf, which follows them in the
// document, goes in with them (with the entry's other values as they stand
// then); an entry with more than kHeldRows details writes them as they come
// and updates them afterwards, so memory stays bounded whatever the file
// holds. A value is held once: a leaf's text moves into its place, a detail's
// values move into its row, and the entry's and statement's values are read
// where they are held for each row's insert instead of being copied into it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "platform/xmlreader.h"
#include "readers/CamtPaths.h"
#include "readers/CamtRow.h"
#include "statements/StatementRow.h"

namespace readers {
class CamtOutput;
}

class Camt053reader : public platform::XmlEventReader
{
  public:
    Camt053reader(readers::CamtOutput &frame, const std::string &encoding);

    // Empties the values of the current transaction detail.
    void ResetDBtransaction();

    // The job was cancelled inside a handler (the parse was stopped).
    bool Cancelled() const { return cancelled_; }
    // The parse was stopped because a row could not be written.
    bool WriteFailed() const { return writeFailed_; }
    // The parse was stopped at an amount or a date that is none; the message
    // names it and its line ("" when no value stopped it).
    const std::string &ValueFailure() const { return valueFailure_; }
    // Texts cut at readers::kLongestField, and the line of the first.
    size_t CutTexts() const { return cutTexts_; }
    int64_t FirstCutLine() const { return firstCutLine_; }

    // What carries over from one entry of a statement to the next: where a
    // piece of the file parsed on its own begins, the reader needs it as the
    // pieces before it left it.
    struct Carried
    {
        StatementRow head;
        std::string amountCurrency;
        bool operator==(const Carried &other) const = default;
    };
    Carried CarriedState() const { return {head_, amountCurrency_}; }
    // Takes up the state of another reader that read a statement's head up to
    // its first entry, when this one was fed only the start tags of the
    // elements open there: the head's other effects end with it.
    void ResumeFrom(const Carried &state)
    {
        head_ = state.head;
        amountCurrency_ = state.amountCurrency;
    }
    // Between two entries of a statement: the next element may be an entry.
    bool BetweenEntries() const
    {
        return tags_.size() == kEntry && inMessage_ && inStatement_ && !inEntry_ && !inDetail_ &&
               !inBalance_;
    }

    // Detail rows of one entry held in memory at most.
    static constexpr size_t kHeldRows = 1000;

  protected:
    void StartElement(std::string_view name) override;
    void EndElement(std::string_view name) override;
    void Characters(std::string_view text) override;

  private:
    // The values of an entry; its columns and AddtlNtryInf as the file gave them.
    struct Entry
    {
        StatementRow values;
        int64_t number = 0;
        std::string numberText; // NTRYcount of its rows
        int64_t line = 0;       // where it starts
        bool details = false;
        std::vector<int64_t> rowids; // detail rows already written, past the held ones
        // The details' own amounts, and the first detail that gives none: it
        // takes what the others leave of the entry's amount (held index or rowid).
        int64_t givenCents = 0;
        std::optional<size_t> amountlessHeld;
        std::optional<int64_t> amountlessRow;
        std::vector<char> rowAmountless; // of each row in rowids
        // The currency of the entry's amount, the first one a detail's amount
        // names, and whether the details name more than one.
        std::string currency, detailCurrency;
        bool detailCurrencies = false;
    };
    struct Party
    {
        bool present = false;
        std::array<std::string, camt::pFieldCount> fields;
        void Clear()
        {
            present = false;
            for (std::string &s : fields)
                s.clear();
        }
    };

    // Path of tags below the element at stack index base, "Pty" wrappers of
    // newer versions left out.
    bool at(size_t base, std::initializer_list<uint8_t> path) const
    {
        return at(base, path.begin(), path.size());
    }
    bool at(size_t base, const uint8_t *path, size_t length) const;
    // Puts the text where the first rule of the scope whose path matches says;
    // false when none does.
    // A leaf's text moves to its place (text_ gets that place's old memory).
    bool take(camt::Scope scope, size_t base, std::string &text);
    void put(const camt::PathRule &rule, size_t base, std::string &text);
    // The elements from the one at stack index base to the current one, for
    // a message: "Ntry/BookgDt/Dt".
    std::string pathFrom(size_t base) const;
    // The account names no currency: the first amount of its balances or
    // entries that names one gives the statement's.
    void currencyOfStatement(std::string_view currency);
    void noteDetailCurrency(std::string_view currency);

    void startEntry();
    void endEntry();
    void endDetail();
    void endBalance();
    void setAddtlNtryInf(std::string &text);
    void endDetailLeaf(std::string &text);
    void endStatementLeaf(std::string &text);
    // The sequence number of the statement: its ElctrncSeqNb, its Id where it has none.
    void putSeqNb(StatementRow &row) const;
    // A row of the current entry and detail: the detail's values move into it.
    void fillEntryColumns(StatementRow &row);
    // Inserts the row with the message's, statement's and entry's values
    // shown in it where they are held; answers its rowid.
    // counted: the row carries the entry's amount; otherwise its Amt is 0.
    int64_t insertLent(const StatementRow &row, bool counted = true);
    // spill: the entry goes on past kHeldRows, so the rows' ids are kept.
    // entryAmountOnce: the rows go in as entryAmountOnce() says.
    void insertHeld(bool spill, bool entryAmountOnce = false);
    // Gives the entry's first detail without an amount its share of the entry.
    void shareEntryAmount();
    // The details' own amounts are in the entry's currency and add up to it
    // (those without an amount taking what the others leave).
    bool detailsAddUp() const;
    // Details that do not add up to their entry: every row counts as a whole
    // entry (Details "false"), the first with the entry's amount and the
    // others with 0, and each keeps its detail's own amount in AmtDtlsAmt,
    // which such a row does not count.
    void entryAmountOnce();
    void guarded(void (Camt053reader::*step)());

    static constexpr size_t kEntry = 3; // depth of an entry: Document/message/statement/Ntry
    readers::CamtOutput &frame_;
    std::vector<uint8_t> tags_;
    std::string text_;
    bool textCut_ = false; // text_ reached kLongestField; the rest of its text is passed over
    size_t cutTexts_ = 0;
    int64_t firstCutLine_ = 0;
    bool inMessage_ = false;
    bool inStatement_ = false;
    bool inEntry_ = false;
    bool inDetail_ = false;
    bool inBalance_ = false;
    int64_t balanceLine_ = 0; // where the balance being read starts
    bool cancelled_ = false;
    bool writeFailed_ = false;
    std::string valueFailure_;
    std::string amountCurrency_;               // the Ccy of the amount element being read
    std::string detailAmtCcy_, detailDtlsCcy_; // of the detail's Amt and of its AmtDtls amount
    StatementRow head_;                        // the group header's and the statement's values
    Entry entry_;
    StatementRow detail_; // the transaction detail's values; its own Amt and CdtDbtInd
    Party debtor_, creditor_;
    StatementRow row_;
    readers::CamtRow out_;           // the row as it goes out
    std::vector<StatementRow> held_; // grows to kHeldRows at most; rows keep their memory
    size_t heldCount_ = 0;
};
