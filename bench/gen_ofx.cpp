// Writes an OFX 1.0.2 (SGML) file of N statement transactions: the header
// lines, the signon response, and for every account and banking day a
// statement response with its transaction list, ledger and available balance.
// Elements stand one per line without closing tags, as bank downloads have
// them; names and memos keep their non-ASCII letters (UTF-8).
#include "GenCommon.h"

using namespace gen;

namespace {

// Escapes the two characters that would start an entity or a tag, so "A&B <C" becomes "A&amp;B
// &lt;C"; ">" passes unchanged. It goes byte by byte, which leaves multi-byte UTF-8 letters whole
// because none of their bytes equals "&" or "<".
std::string Sgml(const std::string &s)
{
    std::string o;
    for (char c : s)
        o += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    Options opt = ParseArgs(argc, argv,
                            "usage: gen_ofx [--accounts K] [--seed S] N OUT.ofx\n"
                            "  writes an OFX 1.0 file of N transactions over K accounts");
    Rng r(opt.seed);
    std::vector<Account> accounts = MakeAccounts(opt.accounts, "ABNA", "ABNANL2A", false);
    Out o(opt.out);
    o << "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:UTF-8\r\n"
         "CHARSET:NONE\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
         "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
         "</STATUS>\r\n<DTSERVER>20250101061500.000[+1:CET]\r\n<LANGUAGE>DUT\r\n</SONRS>\r\n"
         "</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n";
    Date day;
    // left counts down the transactions still to write; serial and trn run on across all accounts
    // and days, so no number comes back in a later statement.
    uint64_t left = opt.entries, serial = 1, trn = 1;
    while (left > 0) {
        // Taken by reference, so that each account's balance carries over to its next statement.
        for (Account &a : accounts) {
            if (left == 0)
                break;
            // n must lie between 1 and left: at 0 the countdown would not advance, and above left
            // the unsigned subtraction would wrap.
            uint64_t n = StatementSize(r, left);
            left -= n;
            o << "<STMTTRNRS>\r\n<TRNUID>" << trn++
              << "\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n"
              << "<CURDEF>EUR\r\n<BANKACCTFROM>\r\n<BANKID>" << a.bic.substr(0, 4) << "\r\n<ACCTID>"
              << a.iban << "\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
              << "<BANKTRANLIST>\r\n<DTSTART>" << day.Compact() << "\r\n<DTEND>" << day.Compact()
              << "\r\n";
            for (uint64_t i = 0; i < n; ++i, ++serial) {
                const Party &p = Parties()[r.Below(Parties().size())];
                // The direction is drawn from the balance before this transaction. The order of
                // the draws from r shapes the output: adding, dropping or moving one changes what
                // the same seed writes from there on.
                bool credit = NextIsCredit(r, a.balance);
                int64_t cents = Amount(r);
                // cents holds the size only, the sign comes from credit: a debit of 1250 takes a
                // balance of 10000 to 8750.
                a.balance += credit ? cents : -cents;
                Date user = day;
                bool withUser = r.Chance(60);
                // The draw for DIRECTDEBIT happens only for debits, so credits use one draw fewer.
                o << "<STMTTRN>\r\n<TRNTYPE>"
                  << (credit         ? "CREDIT"
                      : r.Chance(20) ? "DIRECTDEBIT"
                                     : "DEBIT")
                  << "\r\n<DTPOSTED>" << day.Compact() << "\r\n";
                if (withUser)
                    o << "<DTUSER>" << user.Compact() << "\r\n";
                // The name is cut before it is escaped, so the cut can't split an entity such as
                // "&amp;"; the escaped text may therefore be longer than the limit.
                o << "<TRNAMT>" << (credit ? "" : "-") << Money(cents) << "\r\n<FITID>"
                  << day.Compact() << Pad(serial, 10) << "\r\n<NAME>"
                  << Sgml(Utf8Prefix(p.name, 32)) << "\r\n";
                if (r.Chance(25))
                    o << "<BANKACCTTO>\r\n<BANKID>" << p.bic.substr(0, 4) << "\r\n<ACCTID>"
                      << p.iban << "\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTTO>\r\n";
                o << "<MEMO>" << Sgml(Remittance(r, p, serial, day)) << " " << p.iban
                  << "\r\n</STMTTRN>\r\n";
            }
            // Both balances are the running balance after this statement's last transaction.
            o << "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>" << (a.balance < 0 ? "-" : "")
              << Money(a.balance) << "\r\n<DTASOF>" << day.Compact()
              << "\r\n</LEDGERBAL>\r\n<AVAILBAL>\r\n<BALAMT>" << (a.balance < 0 ? "-" : "")
              << Money(a.balance) << "\r\n<DTASOF>" << day.Compact()
              << "\r\n</AVAILBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n";
        }
        // Moves on only after the round over the accounts, so their statements in one round share
        // a date.
        day.NextWorkday();
    }
    o << "</BANKMSGSRSV1>\r\n</OFX>\r\n";
    o.Close();
    return 0;
}
