#pragma once
// The event reader of camt.053, camt.052 and camt.054 documents. Each value
// is taken from its own element at its place in the message (Ntry/Amt, not an
// Amt of the entry's charges), and nothing carries over from one statement,
// balance, entry or transaction detail to the next. An entry gives one
// Transactions row, or one row per transaction detail of a batch entry.
//
// Element names are looked up once, at their start, and kept as small tags;
// the handlers compare tags, not texts. The detail rows of an entry are held
// until the entry ends, so that its AddtlNtryInf, which follows them in the
// document, goes in with them (with the entry's other values as they stand
// then); an entry with more than kHeldRows details writes them as they come
// and updates them afterwards, so memory stays bounded whatever the file
// holds. A value is held once: a leaf's text moves into its field, a detail's
// fields move into its row, and a row points at the entry's and statement's
// values instead of copying them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "platform/xmlreader.h"

namespace readers {
class ReaderFrame;
}

class Camt053reader : public platform::XmlEventReader
{
  public:
    Camt053reader(readers::ReaderFrame &frame, const std::string &encoding);

    // Empties the values of the current transaction detail.
    void ResetDBtransaction();

    // The job was cancelled inside a handler (the parse was stopped).
    bool Cancelled() const { return cancelled_; }
    // The parse was stopped because a row could not be written.
    bool WriteFailed() const { return writeFailed_; }

    // Detail rows of one entry held in memory at most.
    static constexpr size_t kHeldRows = 1000;

    // One Transactions row as the reader builds it, its columns in the
    // reader's own order.
    struct Cell
    {
        std::string text;
        std::string_view view; // a value of the entry, statement or message
        double number = 0;
        uint8_t state = 0; // 0 unset, 1 text, 2 number, 3 view
    };
    static constexpr size_t kColumns = 45;
    using Row = std::array<Cell, kColumns>;

  protected:
    void StartElement(std::string_view name) override;
    void EndElement(std::string_view name) override;
    void Characters(std::string_view text) override;

  private:
    using Opt = std::optional<std::string>;
    struct Group
    {
        Opt MsgId, CreDtTm, Nm;
    };
    struct Statement
    {
        Opt Id, ElctrncSeqNb, CreDtTm, IBAN, Ccy, BIC;
        // The electronic sequence number; the statement's id where it has none.
        const Opt &SeqNb() const
        {
            return ElctrncSeqNb && !ElctrncSeqNb->empty() ? ElctrncSeqNb : Id;
        }
    };
    struct Balance
    {
        Opt Tp, Amt, CdtDbtInd, Dt;
    };
    struct Entry
    {
        Opt NtryRef, Amt, CdtDbtInd, BookgDt, ValDt, DomnCd, FmlyCd, SubFmlyCd, PrtryCd, PrtryIssr,
            AddtlNtryInf;
        int64_t number = 0;
        bool details = false;
        std::vector<int64_t> rowids; // detail rows already written, past the held ones
    };
    struct Party
    {
        bool present = false;
        std::string Nm, Ctry, Adress, IBAN, AgentBIC, OwnBIC;
        void Clear()
        {
            present = false;
            for (std::string *s : {&Nm, &Ctry, &Adress, &IBAN, &AgentBIC, &OwnBIC})
                s->clear();
        }
    };
    struct Detail
    {
        std::string RefsMsgId, RefsAcctSvcrRef, RefsEndToEndId, RefsMndtId, AmtDtlsAmt, Amt,
            CdtDbtInd, Ustrd, InitgPtyNm, PrtryTp, PrvtId, InstdAmt, SrcCcy, TrgtCcy, UnitCcy,
            XchgRate, PrtryAmtTp, PartyUltmtNm;
        Party Dbtr, Cdtr;
        // Empties every value; the texts keep their memory for the next detail.
        void Clear()
        {
            for (std::string *s :
                 {&RefsMsgId, &RefsAcctSvcrRef, &RefsEndToEndId, &RefsMndtId, &AmtDtlsAmt, &Amt,
                  &CdtDbtInd, &Ustrd, &InitgPtyNm, &PrtryTp, &PrvtId, &InstdAmt, &SrcCcy, &TrgtCcy,
                  &UnitCcy, &XchgRate, &PrtryAmtTp, &PartyUltmtNm})
                s->clear();
            Dbtr.Clear();
            Cdtr.Clear();
        }
    };

    // Path of tags below the element at stack index base, "Pty" wrappers of
    // newer versions left out.
    bool at(size_t base, std::initializer_list<uint8_t> path) const;

    void startEntry();
    void endEntry();
    void endDetail();
    void endBalance();
    void setAddtlNtryInf(std::string &text);
    void endDetailLeaf(std::string &text);
    void endPartyLeaf(std::string &text);
    void endEntryLeaf(std::string &text);
    void endBalanceLeaf(std::string &text);
    void endStatementLeaf(std::string &text);
    // Fills a row of the current entry and detail; the detail's values move
    // into it.
    void fillEntryColumns(Row &row);
    // The entry's, statement's and message's columns, as views.
    void fillEntryValues(Row &row);
    void setAddtlNtryInfView(Row &row);
    int64_t insertRow(const Row &row);
    // spill: the entry goes on past kHeldRows, so the rows' ids are kept.
    void insertHeld(bool spill);
    void guarded(void (Camt053reader::*step)());

    readers::ReaderFrame &frame_;
    std::vector<uint8_t> tags_;
    std::string text_;
    bool inMessage_ = false;
    bool inStatement_ = false;
    bool inEntry_ = false;
    bool inDetail_ = false;
    bool inBalance_ = false;
    bool cancelled_ = false;
    bool writeFailed_ = false;
    Group group_;
    Statement stmt_;
    Balance bal_;
    Entry entry_;
    Detail detail_;
    std::optional<platform::Statement> update_;
    std::vector<int> positions_; // of the row's columns in the table, found at the first row
    Row row_;
    std::vector<Row> held_; // grows to kHeldRows at most; rows keep their memory
    size_t heldCount_ = 0;
};
