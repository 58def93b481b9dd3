// Writes a CODA (version 2) file of N movements: for every account and banking
// day a header record 0, an old balance 1, movements 2.1 with their 2.2 and 2.3
// continuation records (counter-party BIC, account and name), an information
// record 3.1 for part of them, a free communication 4 now and then, the new
// balance 8 and the trailer 9. Some movements come as globalised totals
// followed by their details; every second account is a Belgian account number
// instead of an IBAN. Records are 128 characters.
#include "GenCommon.h"

using namespace gen;

namespace {

// A 128-character record built from fields placed at 1-based positions.
class Record
{
  public:
    Record() : s_(128, ' ') {}
    // pos counts from 1, so 0 is not allowed. A longer text is cut to width and a shorter one is
    // padded with blanks on the right. The last position, pos + width - 1, must not pass 128, or
    // the record grows. Returning the record lets the calls be chained.
    Record &At(size_t pos, std::string_view v, size_t width)
    {
        std::string f(v.substr(0, width));
        f.resize(width, ' ');
        s_.replace(pos - 1, width, f);
        return *this;
    }
    const std::string &Text() const { return s_; }

  private:
    std::string s_;
};

// CODA amounts: 15 digits, 3 of them decimals.
std::string Amount15(int64_t cents)
{
    // Only the size is kept; callers write the sign in a field of its own. The factor 10 turns
    // cents into thousandths: 12345 cents become 000000000123450.
    uint64_t a = cents < 0 ? uint64_t(-cents) : uint64_t(cents);
    return Pad(a * 10, 15);
}

} // namespace

int main(int argc, char **argv)
{
    Options opt = ParseArgs(argc, argv,
                            "usage: gen_coda [--accounts K] [--seed S] N OUT.cod\n"
                            "  writes a CODA file of N movements over K accounts");
    Rng r(opt.seed);
    std::vector<Account> accounts = MakeAccounts(opt.accounts, "", "GEBABEBB", true);
    Out o(opt.out);
    Date day;
    uint64_t left = opt.entries, serial = 1;
    // Writes a record without counting it; emit below also counts. The trailer goes through put
    // and is therefore not part of the number it reports.
    auto put = [&](const Record &rec) { o << rec.Text() << "\r\n"; };
    while (left > 0) {
        for (Account &a : accounts) {
            if (left == 0)
                break;
            uint64_t n = StatementSize(r, left);
            left -= n;
            ++a.statement;
            uint64_t records = 0;
            // Turnover without sign, for the trailer. A group is added once, with its total, so
            // that old balance plus credit minus debit gives the new balance.
            int64_t debit = 0, credit = 0;
            auto emit = [&](const Record &rec) {
                put(rec);
                ++records;
            };
            // Fields are placed by byte, so names pass through FoldAscii first: a letter of two
            // bytes would take up two positions.
            emit(Record()
                     .At(1, "00000", 5)
                     .At(6, day.Ddmmyy(), 6)
                     .At(12, "725", 3)
                     .At(15, "05", 2)
                     .At(25, Pad(serial, 10), 10)
                     .At(35, FoldAscii(a.owner), 26)
                     .At(61, a.bic, 11)
                     .At(72, "00412345678", 11)
                     .At(84, "00000", 5)
                     .At(128, "2", 1));
            // The remainder keeps the number within three digits: statement 1000 becomes 000.
            std::string seq = Pad(a.statement % 1000, 3);
            // Every second account is written as a Belgian account number
            // (structure 0: twelve digits, the currency, qualification and
            // country), the others as an IBAN (structure 2).
            const bool belgianNumber = (&a - accounts.data()) % 2 == 1;
            // substr(4) drops the country code and check digits of the IBAN. The same text serves
            // the old and the new balance record.
            std::string acct = belgianNumber ? a.iban.substr(4) + " EUR0BE" : a.iban + " EUR";
            // Has to be written before the first movement changes a.balance. A 1 in position 43
            // marks a negative balance.
            emit(Record()
                     .At(1, belgianNumber ? "10" : "12", 2)
                     .At(3, seq, 3)
                     .At(6, acct, 37)
                     .At(43, a.balance < 0 ? "1" : "0", 1)
                     .At(44, Amount15(a.balance), 15)
                     .At(59, day.Ddmmyy(), 6)
                     .At(65, FoldAscii(a.owner), 26)
                     .At(91, "Zichtrekening", 35)
                     .At(126, seq, 3));
            // A globalised total (detail 0000, code 1) is followed by the
            // movements it sums up, detail 0001 and on; banks mark those with
            // code 0 or with the total's own code 1. The entries are the details.
            uint64_t sequence = 0, groupLeft = 0, detail = 0;
            // The amounts of a group are drawn in advance because the total record comes before
            // its details; each detail later takes its own from here.
            std::vector<int64_t> groupCents;
            bool groupIn = false;
            std::string detailCode = "0";
            // The total record of a group uses up neither i nor serial, so it does not count
            // toward the N movements.
            for (uint64_t i = 0; i < n; ++i, ++serial) {
                // A group starts only when none is running and at least two movements are left.
                if (groupLeft == 0 && n - i >= 2 && r.Chance(6)) {
                    // Two to four details, cut to what is left: a draw of 4 with 3 movements
                    // remaining gives 3.
                    groupLeft = 2 + r.Below(3);
                    if (groupLeft > n - i)
                        groupLeft = n - i;
                    groupIn = NextIsCredit(r, a.balance);
                    groupCents.clear();
                    int64_t sum = 0;
                    for (uint64_t k = 0; k < groupLeft; ++k)
                        sum += groupCents.emplace_back(Amount(r));
                    detailCode = r.Chance(50) ? "1" : "0";
                    detail = 0;
                    // The total takes a new sequence number and its details keep it: a total 0005
                    // with detail 0000 is followed by 0005 with 0001, 0002 and so on.
                    ++sequence;
                    (groupIn ? credit : debit) += sum;
                    emit(Record()
                             .At(1, "21", 2)
                             .At(3, Pad(sequence, 4), 4)
                             .At(7, "0000", 4)
                             .At(11, "EBNK" + Pad(serial, 17), 21)
                             .At(32, groupIn ? "0" : "1", 1)
                             .At(33, Amount15(sum), 15)
                             .At(48, day.Ddmmyy(), 6)
                             .At(54, groupIn ? "00150000" : "00501000", 8)
                             .At(62, "0", 1)
                             .At(63,
                                 "Globalisatie van " + std::to_string(groupLeft) + " verrichtingen",
                                 53)
                             .At(116, day.Ddmmyy(), 6)
                             .At(122, seq, 3)
                             .At(125, "1", 1)
                             .At(126, "0", 1)
                             .At(128, "0", 1));
                }
                // Fixed before groupLeft is lowered, so the last detail of a group still counts as
                // grouped.
                const bool grouped = groupLeft > 0;
                const Party &p = Parties()[r.Below(Parties().size())];
                bool in = grouped ? groupIn : NextIsCredit(r, a.balance);
                // detail is still the zero-based index here; it rises only when detailNo is
                // formed, so groupCents[0] belongs to detail 0001.
                int64_t cents = grouped ? groupCents[detail] : Amount(r);
                // Grouped amounts are already in the turnover through the group's sum; adding them
                // here would count them twice.
                if (!grouped)
                    (in ? credit : debit) += cents;
                // The balance moves with each movement, grouped or not, and never with a total
                // record.
                a.balance += in ? cents : -cents;
                std::string comm = FoldAscii(Remittance(r, p, serial, day)) + " ref " +
                                   Pad(serial, 10) + " " + FoldAscii(p.name);
                // Drawn before the records are written, since record 2.3 has to announce in
                // position 126 whether a 3.1 follows.
                bool info = r.Chance(30);
                std::string det = grouped ? Pad(sequence, 4) : Pad(++sequence, 4);
                std::string cont = det;
                const std::string detailNo = grouped ? Pad(++detail, 4) : std::string("0000");
                if (grouped)
                    --groupLeft;
                // The first 53 characters of comm go here and the next 53 into record 2.2;
                // anything past 106 is dropped. About one movement in ten has zeros in place of
                // its date in position 48.
                emit(Record()
                         .At(1, "21", 2)
                         .At(3, det, 4)
                         .At(7, detailNo, 4)
                         .At(11, "EBNK" + Pad(serial, 17), 21)
                         .At(32, in ? "0" : "1", 1)
                         .At(33, Amount15(cents), 15)
                         .At(48, r.Chance(10) ? std::string("000000") : day.Ddmmyy(), 6)
                         .At(54, in ? "00150000" : "00501000", 8)
                         .At(62, "0", 1)
                         .At(63, comm, 53)
                         .At(116, day.Ddmmyy(), 6)
                         .At(122, seq, 3)
                         .At(125, grouped ? detailCode : std::string("0"), 1)
                         .At(126, "1", 1)
                         .At(128, "0", 1));
                // The size test is needed because substr(53) throws on a shorter text; the field
                // then stays blank.
                emit(Record()
                         .At(1, "22", 2)
                         .At(3, det, 4)
                         .At(7, detailNo, 4)
                         .At(11, comm.size() > 53 ? comm.substr(53) : std::string(), 53)
                         .At(64, "CUST" + Pad(serial, 12), 35)
                         .At(99, p.bic, 11)
                         .At(126, "1", 1)
                         .At(128, "0", 1));
                emit(Record()
                         .At(1, "23", 2)
                         .At(3, det, 4)
                         .At(7, detailNo, 4)
                         .At(11, p.iban + " EUR", 37)
                         .At(48, FoldAscii(p.name), 35)
                         .At(83, FoldAscii(p.street + " " + p.town), 43)
                         .At(126, info ? "1" : "0", 1)
                         .At(128, "0", 1));
                if (info) {
                    // The structured form is 001 and twelve digits, a length the remainder
                    // ensures; position 40 tells the two forms apart.
                    bool structured = r.Chance(50);
                    emit(Record()
                             .At(1, "31", 2)
                             .At(3, det, 4)
                             .At(7, "0001", 4)
                             .At(11, "EBNK" + Pad(serial, 17), 21)
                             .At(32, "00150001", 8)
                             .At(40, structured ? "1" : "0", 1)
                             .At(41,
                                 structured ? "001" + Pad(serial % 1000000000000ull, 12)
                                            : "Mededeling " + FoldAscii(p.name) + " dossier " +
                                                  Pad(serial % 7919, 4),
                                 73)
                             .At(126, "0", 1)
                             .At(128, "0", 1));
                }
                // Follows about one movement in fifty and carries that movement's own sequence
                // number.
                if (r.Chance(2))
                    emit(Record()
                             .At(1, "4", 1)
                             .At(3, cont, 4)
                             .At(7, "0000", 4)
                             .At(33, "Vrije mededeling van de bank", 80)
                             .At(128, "0", 1));
            }
            emit(Record()
                     .At(1, "8", 1)
                     .At(2, seq, 3)
                     .At(5, acct, 37)
                     .At(42, a.balance < 0 ? "1" : "0", 1)
                     .At(43, Amount15(a.balance), 15)
                     .At(58, day.Ddmmyy(), 6)
                     .At(128, "0", 1));
            // Written last, when the record count and both turnovers are complete.
            put(Record()
                    .At(1, "9", 1)
                    .At(17, Pad(records, 6), 6)
                    .At(23, Amount15(debit), 15)
                    .At(38, Amount15(credit), 15)
                    .At(128, "2", 1));
        }
        day.NextWorkday();
    }
    o.Close();
    return 0;
}
