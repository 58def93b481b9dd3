#include "writers/XLSXWriteExcel.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/xlsx.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "statements/Money.h"
#include "writers/ExportChecks.h"
#include "writers/ExportNotes.h"
#include "writers/SpreadsheetMessages.h"
#include "writers/StatementBalance.h"
#include "writers/StatementPlan.h"
#include "writers/Writers.h"
#include "writers/XLSXParts.h"

namespace writers {

int64_t iExcelQueryPauseMs = 1000;

namespace {

using platform::XlsxFormat;
using platform::XlsxWorkbook;

enum class Kind { Text, Number, Date };

// The columns of the sheet "Mutaties": head, the Transactions column it shows
// (empty where the writer makes the value) and the kind of cell.
struct Column
{
    const char *head;
    const char *field;
    Kind kind;
};

constexpr Column kColumns[] = {
    {"MsgId", "MsgId", Kind::Text},
    {"CreDtTm", "CreDtTm", Kind::Date},
    {"CompanyName", "Nm", Kind::Text},
    {"StmtId", "StmtId", Kind::Text},
    {"StmtElctrncSeqNb", "StmtElctrncSeqNb", Kind::Text},
    {"StmtCreDtTm", "StmtCreDtTm", Kind::Date},
    {"StmtIBAN", "StmtIBAN", Kind::Text},
    {"StmtCcy", "StmtCcy", Kind::Text},
    {"StmtBIC", "StmtBIC", Kind::Text},
    {"Ustrd", "Ustrd", Kind::Text},
    {"(Batch)amount", "", Kind::Number},
    {"DtlsAmt", "", Kind::Number},
    {"CdtDbt", "", Kind::Text},
    {"Balance", "", Kind::Number},
    {"BookgDt", "BookgDt", Kind::Date},
    {"ValDt", "ValDt", Kind::Date},
    {"NtryRef", "NtryRef", Kind::Text},
    {"DomnCd", "DomnCd", Kind::Text},
    {"FmlyCd", "FmlyCd", Kind::Text},
    {"SubFmlyCd", "SubFmlyCd", Kind::Text},
    {"AddtlNtryInf", "AddtlNtryInf", Kind::Text},
    {"PrtryCd", "PrtryCd", Kind::Text},
    {"PrtryIssr", "PrtryIssr", Kind::Text},
    {"RefsMsgId", "RefsMsgId", Kind::Text},
    {"RefsAcctSvcrRef", "RefsAcctSvcrRef", Kind::Text},
    {"RefsEndToEndId", "RefsEndToEndId", Kind::Text},
    {"RefsMndtId", "RefsMndtId", Kind::Text},
    {"PartyType", "PartyType", Kind::Text},
    {"PartyNm", "PartyNm", Kind::Text},
    {"PartyIBAN", "PartyIBAN", Kind::Text},
    {"PartyBIC", "PartyBIC", Kind::Text},
    {"PartyCtry", "PartyCtry", Kind::Text},
    {"PartyAdress", "PartyAdress", Kind::Text},
    {"PartyUltmtNm", "PartyUltmtNm", Kind::Text},
    {"PmtInfId", "PmtInfId", Kind::Text},
    {"PrtryTp", "PrtryTp", Kind::Text},
    {"PrvtId", "PrvtId", Kind::Text},
    {"InitgPtyNm", "InitgPtyNm", Kind::Text},
    {"InstdAmt", "InstdAmt", Kind::Number},
    {"SrcCcy", "SrcCcy", Kind::Text},
    {"TrgtCcy", "TrgtCcy", Kind::Text},
    {"UnitCcy", "UnitCcy", Kind::Text},
    {"XchgRate", "XchgRate", Kind::Number},
    {"PrtryAmtTp", "PrtryAmtTp", Kind::Text},
    {"FileName", "FileName", Kind::Text},
};
constexpr int kColumnCount = int(std::size(kColumns));
constexpr int kAmountCol = 10, kDetailCol = 11, kCdtDbtCol = 12, kBalanceCol = 13;

// The info sheet's rows 4 to 12: label and Generiek key.
constexpr std::pair<SpreadsheetMessages::Numbered, const char *> kInfoRows[] = {
    {SpreadsheetMessages::kIbans, "IBAN"},
    {SpreadsheetMessages::kTransactions, "transactions"},
    {SpreadsheetMessages::kCredits, "transactionsCdt"},
    {SpreadsheetMessages::kDebits, "transactionsDbt"},
    {SpreadsheetMessages::kCreditTotal, "TOTamtCdt"},
    {SpreadsheetMessages::kDebitTotal, "TOTamtDbt"},
    {SpreadsheetMessages::kStartDate, "StartDate"},
    {SpreadsheetMessages::kEndDate, "EndDate"},
    {SpreadsheetMessages::kFileCount, "FileCount"},
};

// The summary facts, read once and written into every part.
struct Info
{
    std::vector<std::string> labels, values; // of kInfoRows
    std::string bankInfo, field, info, fileNumber, fileName, fileRows;
    struct File
    {
        std::string name, rows;
    };
    std::vector<File> files;
};

Info readInfo()
{
    Info info;
    for (const auto &[text, key] : kInfoRows) {
        info.labels.push_back(DECLenFUNCT::TextOf(text));
        info.values.push_back(CAMTMT940::sGetBANKalgemeen(key));
    }
    info.bankInfo = DECLenFUNCT::TextOf(SpreadsheetMessages::kBankInfo);
    info.field = DECLenFUNCT::TextOf(SpreadsheetMessages::kField);
    info.info = DECLenFUNCT::TextOf(SpreadsheetMessages::kInfo);
    info.fileNumber = DECLenFUNCT::TextOf(SpreadsheetMessages::kFileNumber);
    info.fileName = DECLenFUNCT::TextOf(SpreadsheetMessages::kFileName);
    info.fileRows = DECLenFUNCT::TextOf(SpreadsheetMessages::kFileRows);
    const double count = XLSXParts::Number(CAMTMT940::sGetBANKalgemeen("FileCount"));
    for (int64_t i = 0; i < int64_t(count); ++i) {
        CAMTMT940::Checkpoint();
        std::string key = platform::IntText(i);
        while (key.size() < 3)
            key.insert(key.begin(), '0');
        const std::vector<std::string> f =
            platform::Split(CAMTMT940::sGetBANKalgemeen("FILE" + key), "|");
        Info::File file;
        if (f.size() >= 3) {
            // A file name may hold "|": it is all before the last two.
            file.name = platform::Join(std::vector<std::string>(f.begin(), f.end() - 2), "|");
            file.rows = f.back();
        } else {
            file.name = f.empty() ? std::string() : f[0];
        }
        info.files.push_back(std::move(file));
    }
    return info;
}

// One saved file: its formats, its two sheets in the order of its kind.
struct StatementBook
{
    std::unique_ptr<XlsxWorkbook> book;
    int base = 0, heading = 0, date = 0, amount = 0;
    int info = 0, rows = 0;
};

StatementBook openBook(const std::filesystem::path &file, bool infoFirst, const Info &info)
{
    StatementBook b;
    try {
        b.book = std::make_unique<XlsxWorkbook>(file);
    } catch (const platform::IOException &e) {
        // A folder that cannot take the temporary file fails here, not at save.
        throw platform::IOException(SpreadsheetMessages::NotSaved(e.what()), e.ErrorNumber());
    }
    b.base = b.book->AddFormat({XlsxFormat::Align::Left, 0, {}, false});
    b.heading = b.book->AddFormat({XlsxFormat::Align::Left, 0, {}, true});
    b.date = b.book->AddFormat({XlsxFormat::Align::Left, 0, "yyyy-mm-dd", false});
    b.amount = b.book->AddFormat({XlsxFormat::Align::Right, 4, {}, false});
    if (infoFirst) {
        b.info = b.book->AddSheet("Bankmutatie info");
        b.rows = b.book->AddSheet("Mutaties");
    } else {
        b.rows = b.book->AddSheet("Mutaties");
        b.info = b.book->AddSheet("Bankmutatie info");
    }
    XlsxWorkbook &w = *b.book;
    w.SetColumnWidth(b.info, 0, 0, 35);
    w.SetColumnWidth(b.info, 1, 1, 100);
    w.WriteString(b.info, 0, 0, info.bankInfo, b.heading);
    w.WriteString(b.info, 3, 0, info.field, b.heading);
    w.WriteString(b.info, 3, 1, info.info, b.heading);
    for (size_t i = 0; i < std::size(kInfoRows); ++i) {
        w.WriteString(b.info, int64_t(4 + i), 0, info.labels[i], b.base);
        if (!info.values[i].empty())
            w.WriteString(b.info, int64_t(4 + i), 1, info.values[i], b.base);
    }
    w.WriteString(b.info, 14, 0, info.fileNumber, b.heading);
    w.WriteString(b.info, 14, 1, info.fileName, b.heading);
    w.WriteString(b.info, 14, 2, info.fileRows, b.base);
    for (size_t i = 0; i < info.files.size(); ++i) {
        const int64_t row = int64_t(15 + i);
        w.WriteString(b.info, row, 0, platform::IntText(int64_t(i + 1)), b.base);
        if (!info.files[i].name.empty())
            w.WriteString(b.info, row, 1, info.files[i].name, b.base);
        if (!info.files[i].rows.empty())
            w.WriteString(b.info, row, 2, info.files[i].rows, b.base);
    }
    w.ShowGridlines(b.rows, true);
    w.SetColumnWidth(b.rows, 1, 52, 14);
    return b;
}

void save(StatementBook &b)
{
    try {
        b.book->Save();
    } catch (const platform::IOException &e) {
        throw platform::IOException(SpreadsheetMessages::NotSaved(e.what()), e.ErrorNumber());
    }
}

// A money value in whole cents, so a running balance adds up exactly.
int64_t cents(double value)
{
    return std::llround(value * 100.0);
}

// The largest amount of every statement export (ExportChecks.h): past it a
// double no longer holds the cents exactly, and a running balance overflows
// long before 1e300.
constexpr double kAmountLimit = double(kLargestCents) / 100.0;

// The row's account and statement, for a refusal.
struct RowKey
{
    int account = -1, sequence = -1;
};

// The number of a stored amount (rate, where limit is infinite): a REAL as its
// double, text only when it is a number as a whole; none for NULL or empty.
// Anything else, an amount below zero or one past limit refuses the export
// naming it.
std::optional<double> amountOf(const platform::Statement &st, int col, const RowKey &key,
                               double limit = kAmountLimit)
{
    if (col < 0 || st.ColumnIsNull(col))
        return std::nullopt;
    const std::string text = st.ColumnText(col);
    if (text.empty())
        return std::nullopt;
    std::optional<double> v = XLSXParts::WholeNumber(text);
    if (v && platform::EqualsCI(st.ColumnDeclType(col), "REAL"))
        v = st.ColumnDouble(col); // all its digits, not the text's fifteen
    const bool amount = std::isfinite(limit);
    using Fault = SpreadsheetMessages::AmountFault;
    const Fault fault = !v || std::isnan(*v) || (!amount && std::isinf(*v)) ? Fault::NoNumber
                        : amount && *v < 0                                  ? Fault::BelowZero
                        : amount && *v > limit                              ? Fault::TooLarge
                                                                            : Fault::None;
    if (fault != Fault::None)
        throw platform::RuntimeException(SpreadsheetMessages::NotAnAmount(
            st.ColumnName(col), key.account < 0 ? std::string() : st.ColumnText(key.account),
            key.sequence < 0 ? std::string() : st.ColumnText(key.sequence), text, fault));
    return v;
}

constexpr double kAnyFinite = std::numeric_limits<double>::infinity();

// Refuses, as every statement export does, a row whose chosen amount the
// exports cannot write: col holds AmountProblemSql.
void refuseStored(const platform::Statement &st, int col, const RowKey &key)
{
    const std::string_view fault = st.ColumnView(col);
    if (!fault.empty())
        throw platform::RuntimeException(StoredAmountRefusal(
            key.account < 0 ? std::string() : st.ColumnText(key.account),
            key.sequence < 0 ? std::string() : st.ColumnText(key.sequence), fault, false));
}

// The numbers of one row: the amounts and the rate, each checked.
const char *const kNumberColumns[] = {"Amt", "AmtDtlsAmt", "InstdAmt", "XchgRate"};

// Refuses the export before a part is saved when a row the main filter keeps
// holds a number the sheet cannot: only the rows whose value is text (any
// text compares above every number) or a number past the limit are read.
void refuseBadNumbers(platform::Database &db, const SqlFragment &where)
{
    std::string suspect;
    for (const char *c : kNumberColumns) {
        const std::string n(c);
        const std::string test =
            n == "XchgRate"
                ? "(XchgRate > 1.7976931348623157e308 OR XchgRate < "
                  "-1.7976931348623157e308)"
                : "(" + n + " > " + std::string(kLargestAmountText) + " OR " + n + " < 0)";
        // The sheet shows AmtDtlsAmt on detail rows only.
        suspect += (suspect.empty() ? "" : " OR ") +
                   (n == "AmtDtlsAmt" ? "(Details = 'true' AND " + test + ")" : test);
    }
    platform::Statement st = db.Prepare(
        "SELECT StmtIBAN, StmtElctrncSeqNb, Details, Amt, AmtDtlsAmt, InstdAmt, XchgRate, " +
        AmountProblemSql() + " FROM Transactions" + where.sql +
        (where.sql.empty() ? " WHERE (" : " AND (") + suspect + ")" + std::string(kStatementOrder));
    for (size_t i = 0; i < where.values.size(); ++i)
        st.Bind(int(i + 1), where.values[i]);
    const RowKey key{0, 1};
    while (st.Step()) {
        CAMTMT940::Checkpoint();
        refuseStored(st, 7, key);
        amountOf(st, 3, key);
        if (Money::IsDetail(st.ColumnText(2)))
            amountOf(st, 4, key);
        amountOf(st, 5, key);
        amountOf(st, 6, key, kAnyFinite);
    }
}

// A stored statement with balances and no entries: one row of the sheet,
// in the main query's order, with its closing balance (else its opening).
struct BalanceOnly
{
    std::string account, sequence;
    int64_t number = 0; // the sequence number as an integer, as the order takes it
    std::string statementId, currency, date, fileName;
    int64_t cents = 0;
};

// The statements of Balansen that no Transactions row names, of the main
// filter's accounts; with its dates, those with a balance dated in them.
std::vector<BalanceOnly> balanceOnlyStatements(platform::Database &db, const MainFilter &filter)
{
    std::vector<BalanceOnly> out;
    platform::Statement keys = db.Prepare(
        "SELECT a, s, CAST(s AS INTEGER) AS n FROM (SELECT StmtIBAN AS a, StmtElctrncSeqNb AS s "
        "FROM Balansen WHERE StmtIBAN IS NOT NULL AND StmtElctrncSeqNb IS NOT NULL" +
        AccountCondition(filter.accounts) +
        " EXCEPT SELECT StmtIBAN, StmtElctrncSeqNb FROM Transactions) ORDER BY a, n, s");
    BindAccounts(keys, filter.accounts);
    platform::Statement balances =
        db.Prepare("SELECT Tp, Dt, Amt, CdtDbtInd, Ccy, StmtId, FileName, StmtIBAN, "
                   "StmtElctrncSeqNb, " +
                   StoredAmountFaultSql("Amt", false) +
                   " FROM Balansen WHERE StmtIBAN = ? AND StmtElctrncSeqNb = ? "
                   "ORDER BY rowid");
    while (keys.Step()) {
        CAMTMT940::Checkpoint();
        BalanceOnly b;
        b.account = keys.ColumnText(0);
        b.sequence = keys.ColumnText(1);
        b.number = keys.ColumnInt(2);
        balances.Reset();
        balances.Bind(1, std::string_view(b.account));
        balances.Bind(2, std::string_view(b.sequence));
        bool inRange = !filter.hasDates;
        int taken = 0;
        while (balances.Step()) {
            const std::string tp = balances.ColumnText(0), dt = balances.ColumnText(1);
            if (filter.hasDates && dt >= filter.startDate && dt <= filter.endDate)
                inRange = true;
            // The last closing balance, else the last opening, else the last other.
            const int rank = tp == "CLBD" ? 3 : tp == "PRCD" || tp == "OPBD" ? 2 : 1;
            if (rank < taken)
                continue;
            taken = rank;
            if (const std::string fault = balances.ColumnText(9); !fault.empty())
                throw platform::RuntimeException(
                    StoredAmountRefusal(b.account, b.sequence, fault, true));
            const int64_t c = cents(balances.ColumnDouble(2));
            b.cents = Money::IsCredit(balances.ColumnText(3)) ? c : -c;
            b.date = dt;
            b.currency = balances.ColumnText(4);
            b.statementId = balances.ColumnText(5);
            b.fileName = balances.ColumnText(6);
        }
        if (taken > 0 && inRange)
            out.push_back(std::move(b));
    }
    return out;
}

// saldo: the opening balance of each statement; without it the export's own
// balances, all read in one pass ahead of the rows.
void run(const SaldoLookup *saldo)
{
    using namespace CAMTMT940;
    sBANKstatus.Set("HEAD");
    iBANKcurrent = 0;
    if (fBankFiles.empty() || fBankFiles[0].IsNil())
        throw platform::NilObjectException(
            SpreadsheetMessages::Text(SpreadsheetMessages::kNoTarget));
    const std::filesystem::path target = fBankFiles[0].Path();
    const platform::FolderItem dbFile = StatementDatabaseFile();
    if (!dbFile.Exists())
        throw platform::RuntimeException(
            SpreadsheetMessages::Text(SpreadsheetMessages::kNoDatabase));
    platform::Database db(dbFile.Path());
    if (!db.Connect())
        throw platform::RuntimeException(SpreadsheetMessages::QueryFailed(db.ErrorMessage()));
    const int64_t L = DECLenFUNCT::ISplitSET > 0 ? DECLenFUNCT::ISplitSET : 500000;
    const MainFilter filter = MainFilter::Current();
    const SqlFragment where = filter.Where();
    // A booking date that is no date is the sheet's to show, not an error.
    std::optional<StatementPlan> plan;
    if (!saldo)
        plan.emplace(dbFile.Path(), filter, false);

    sBANKstatus.Set("SQL");
    Wacht(iExcelQueryPauseMs);
    db.Execute("PRAGMA temp_store=FILE");
    // The count and the rows come from one read, so the parts planned from
    // the count are the parts written.
    platform::Transaction read(db);
    const std::optional<std::string> counted =
        db.ScalarText("SELECT COUNT(*) FROM Transactions" + where.sql, where.values);
    if (!counted)
        throw platform::RuntimeException(SpreadsheetMessages::QueryFailed(db.ErrorMessage()));
    int64_t total = std::strtoll(counted->c_str(), nullptr, 10);
    platform::Statement st;
    try {
        // The sequence number as the order takes it, to place the statements without entries.
        st = db.Prepare("SELECT *, CAST(StmtElctrncSeqNb AS INTEGER), " + AmountProblemSql() +
                        " FROM Transactions" + where.sql + std::string(kStatementOrder));
        for (size_t i = 0; i < where.values.size(); ++i)
            st.Bind(int(i + 1), where.values[i]);
    } catch (const platform::RuntimeException &e) {
        throw platform::RuntimeException(SpreadsheetMessages::QueryFailed(e.what()));
    }
    std::vector<BalanceOnly> balanceOnly;
    try {
        balanceOnly = balanceOnlyStatements(db, filter);
        // A single workbook is refused by the row itself before it is saved;
        // parts saved before that row would stay.
        if (total + int64_t(balanceOnly.size()) > L)
            refuseBadNumbers(db, where);
    } catch (const platform::DatabaseException &e) {
        throw platform::RuntimeException(SpreadsheetMessages::QueryFailed(e.what()));
    }
    const int colNumber = st.ColumnCount() - 2, colFault = st.ColumnCount() - 1;
    std::vector<int> field(kColumnCount, -1);
    int colIBAN = -1, colSeq = -1, colBookg = -1, colAmt = -1, colDtls = -1, colCdtDbt = -1,
        colDetails = -1;
    for (int c = 0; c < st.ColumnCount(); ++c) {
        const std::string name = st.ColumnName(c);
        for (int k = 0; k < kColumnCount; ++k)
            if (*kColumns[k].field && platform::EqualsCI(name, kColumns[k].field))
                field[size_t(k)] = c;
        auto is = [&](const char *n) { return platform::EqualsCI(name, n); };
        if (is("StmtIBAN"))
            colIBAN = c;
        else if (is("StmtElctrncSeqNb"))
            colSeq = c;
        else if (is("BookgDt"))
            colBookg = c;
        else if (is("Amt"))
            colAmt = c;
        else if (is("AmtDtlsAmt"))
            colDtls = c;
        else if (is("CdtDbtInd"))
            colCdtDbt = c;
        else if (is("Details"))
            colDetails = c;
    }
    auto text = [&](int col) { return col < 0 ? std::string() : st.ColumnText(col); };

    total += int64_t(balanceOnly.size());
    iBANKtotal = total;
    sBANKstatus.Set("TRAN");
    iBANKcurrent = 0;

    const Info info = readInfo();
    // Parts saved at a split hold L rows and show the info sheet first; the
    // book saved at the end holds the rest with "Mutaties" first.
    const int64_t fullParts = total / L;
    int64_t part = 1;
    // The job's file counter follows the workbooks written.
    CAMTMT940::iBANKfileCount = fullParts + 1;
    CAMTMT940::iBANKfileCurrent = 1;
    auto fileOf = [&](int64_t p) {
        return fullParts == 0 ? target : XLSXParts::PartPath(target, p);
    };
    StatementBook b = openBook(fileOf(part), part <= fullParts, info);
    int64_t r = 0;
    std::string prevIBAN, prevSeq;
    int64_t balance = 0; // cents
    // The plan's statement of the current row; its boundaries are exact, so
    // every one of the sheet's (which ignore case) is one of them.
    std::shared_ptr<const ExportStatement> planned;
    // A new row, after the head row where the part has none yet.
    auto beginRow = [&]() -> XlsxWorkbook & {
        XlsxWorkbook &w = *b.book;
        if (r == 0)
            for (int k = 0; k < kColumnCount; ++k)
                w.WriteString(b.rows, 0, k, kColumns[k].head, b.heading);
        ++r;
        return w;
    };
    auto endRow = [&] {
        ++iBANKcurrent;
        if (r == L) {
            save(b);
            ++part;
            CAMTMT940::iBANKfileCurrent = part;
            b = openBook(fileOf(part), part <= fullParts, info);
            r = 0;
        }
    };
    auto writeDate = [&](XlsxWorkbook &w, int k, const std::string &v) {
        // A text that is no date, or a day the workbook's count cannot hold, stays text.
        const XLSXParts::DateCell d = XLSXParts::XlsxDate(v);
        if (d.day)
            w.WriteDate(b.rows, r, k, int(d.day->Year()), int(d.day->Month()), int(d.day->Day()),
                        b.date);
        else
            w.WriteString(b.rows, r, k, d.text, b.base);
    };
    // The statements without entries that come before a row of this key
    // (none before a row without account); all of them after the last row.
    size_t nextOnly = 0;
    auto writeBalanceOnly = [&](bool last, bool ibanNull, const std::string &iban, bool numberNull,
                                int64_t number) {
        while (nextOnly < balanceOnly.size()) {
            const BalanceOnly &o = balanceOnly[nextOnly];
            if (!last) {
                if (ibanNull)
                    return;
                const int c = o.account.compare(iban);
                if (c > 0 || (c == 0 && (numberNull || o.number >= number)))
                    return;
            }
            ++nextOnly;
            Checkpoint();
            XlsxWorkbook &w = beginRow();
            const std::pair<int, const std::string *> texts[] = {{3, &o.statementId},
                                                                 {4, &o.sequence},
                                                                 {6, &o.account},
                                                                 {7, &o.currency},
                                                                 {44, &o.fileName}};
            for (const auto &[k, v] : texts)
                if (!v->empty())
                    w.WriteString(b.rows, r, k, *v, b.base);
            w.WriteNumber(b.rows, r, kBalanceCol, double(o.cents) / 100.0, b.amount);
            if (!o.date.empty())
                writeDate(w, 14, o.date);
            endRow();
        }
    };
    while (st.Step()) {
        Checkpoint();
        writeBalanceOnly(false, colIBAN < 0 || st.ColumnIsNull(colIBAN), text(colIBAN),
                         st.ColumnIsNull(colNumber), st.ColumnInt(colNumber));
        XlsxWorkbook &w = beginRow();
        const std::string iban = text(colIBAN), seq = text(colSeq);
        if (plan) {
            const bool ibanNull = colIBAN < 0 || st.ColumnIsNull(colIBAN),
                       seqNull = colSeq < 0 || st.ColumnIsNull(colSeq);
            if (!planned || planned->accountNull != ibanNull || planned->sequenceNull != seqNull ||
                planned->account != iban || planned->sequence != seq) {
                // Statements without entries have rows of their own here.
                do
                    planned = plan->Next();
                while (planned && planned->count == 0);
                if (!planned || planned->account != iban || planned->sequence != seq)
                    throw std::logic_error("the statements of the workbook and of its look-ahead "
                                           "differ");
            }
        }
        if (!platform::EqualsCI(iban, prevIBAN) || !platform::EqualsCI(seq, prevSeq)) {
            prevIBAN = iban;
            prevSeq = seq;
            // A look-up needs a day: with a first booking date that is no
            // date it starts from 0. The bank's own opening needs none.
            const std::optional<platform::Date> day = XLSXParts::Day(text(colBookg));
            if (!saldo && !planned->balanceFault.empty())
                throw platform::RuntimeException(
                    StoredAmountRefusal(prevIBAN, prevSeq, planned->balanceFault, true));
            balance = !saldo ? planned->openingCents
                      : day  ? cents((*saldo)(prevIBAN, prevSeq, day->SQLDate()))
                             : 0;
        }
        // The sign rule of every statement export: only "CRDT" is a credit.
        const bool debit = !Money::IsCredit(text(colCdtDbt));
        const bool details = Money::IsDetail(text(colDetails));
        const RowKey key{colIBAN, colSeq};
        refuseStored(st, colFault, key);
        const std::optional<double> amt = amountOf(st, colAmt, key);
        const std::optional<double> detail = details ? amountOf(st, colDtls, key) : amt;
        auto signedAmount = [&](const std::optional<double> &v, int col) {
            // A debit always shows its sign, so an empty debit amount is 0.
            if (v || debit) {
                const double n = debit ? -v.value_or(0.0) : *v;
                w.WriteNumber(b.rows, r, col, n == 0 ? 0.0 : n, b.amount);
            }
        };
        signedAmount(amt, kAmountCol);
        signedAmount(detail, kDetailCol);
        w.WriteString(b.rows, r, kCdtDbtCol, std::string(Money::IndicatorText(!debit)), b.base);
        if (detail)
            balance += debit ? -cents(*detail) : cents(*detail);
        if (balance > kLargestCents || balance < -kLargestCents)
            throw platform::RuntimeException(ComputedBalanceRefusal(iban, seq, balance, true));
        w.WriteNumber(b.rows, r, kBalanceCol, double(balance) / 100.0, b.amount);
        for (int k = 0; k < kColumnCount; ++k) {
            const Column &c = kColumns[k];
            if (!*c.field)
                continue;
            const int col = field[size_t(k)];
            if (c.kind == Kind::Number) {
                const bool rate = platform::EqualsCI(c.field, "XchgRate");
                if (const std::optional<double> v =
                        amountOf(st, col, key, rate ? kAnyFinite : kAmountLimit))
                    w.WriteNumber(b.rows, r, k, *v, b.amount);
                continue;
            }
            const std::string v = text(col);
            if (v.empty())
                continue;
            if (c.kind == Kind::Date) {
                writeDate(w, k, v);
                continue;
            }
            // A cell holds 32,767 characters: a longer text is cut, and named.
            if (int64_t(v.size()) > XlsxWorkbook::kMaxCellChars &&
                platform::Len(v) > XlsxWorkbook::kMaxCellChars)
                ExportNotes::Note(NoteKind::CutText, iban, seq, c.head);
            w.WriteString(b.rows, r, k, v, b.base);
        }
        endRow();
    }
    writeBalanceOnly(true, false, {}, false, 0);
    save(b);
    read.Commit();
}

} // namespace

namespace {

void runReported(const SaldoLookup *saldo)
{
    try {
        run(saldo);
    } catch (const CAMTMT940::JobCancelled &) {
        throw; // parts saved before stay; the book being built is dropped
    } catch (const std::exception &e) {
        CAMTMT940::AddError(std::string(e.what()) + "\n");
    }
    CAMTMT940::bBANKklaar = true;
}

} // namespace

void WriteExcelWith(const SaldoLookup &saldo)
{
    runReported(&saldo);
}

void WriteExcel()
{
    runReported(nullptr);
}

} // namespace writers
