// Writes an MT940 file of N statement lines in the layout of one Dutch bank:
//   --dialect ing       ING: SWIFT envelope per statement, ":20:P<date>", entry
//                       and value date, "/TRCD/" continuation line, ":86:" with
//                       /EREF/ /MARF/ /CNTP/ /REMI/USTD// wrapped at 65 characters;
//   --dialect rabobank  Rabobank: ":940:" and ":20:940S<date>", value date only,
//                       zero-padded amounts, counter-party IBAN on the line after
//                       ":61:", ":86:" with /EREF/ /ORDP//NAME/ /BENM//NAME/ /REMI/.
// Several accounts, one statement per account and banking day, correct balances.
#include "GenCommon.h"

using namespace gen;

namespace {

// Information text cut into lines of at most 65 characters; the first carries the tag.
void Info86(Out &o, const std::string &text)
{
    std::string rest = ":86:" + text;
    for (int line = 0; !rest.empty() && line < 6; ++line) {
        o << rest.substr(0, 65) << "\r\n";
        rest = rest.size() > 65 ? rest.substr(65) : std::string();
    }
}

std::string Balance(const char *tag, int64_t cents, const Date &d, bool padded)
{
    std::string amt = Money(cents, ',');
    if (padded && amt.size() < 15)
        amt = std::string(15 - amt.size(), '0') + amt;
    return std::string(tag) + (cents < 0 ? "D" : "C") + d.Yymmdd() + "EUR" + amt + "\r\n";
}

// Characters that SWIFT texts may hold; "/" would open a new subfield.
std::string Swift(const std::string &s)
{
    std::string o = FoldAscii(s);
    for (char &c : o)
        if (c == '/' || c == '&' || c == '!')
            c = ' ';
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    Options opt = ParseArgs(argc, argv,
                            "usage: gen_mt940 --dialect ing|rabobank [--accounts K] [--seed S] "
                            "N OUT.sta\n  writes an MT940 file of N entries over K accounts");
    bool ing = opt.dialect == "ing";
    if (!ing && opt.dialect != "rabobank") {
        std::fprintf(stderr, "gen_mt940: --dialect ing or --dialect rabobank\n");
        return 1;
    }
    Rng r(opt.seed);
    std::vector<Account> accounts = ing ? MakeAccounts(opt.accounts, "INGB", "INGBNL2A", false)
                                        : MakeAccounts(opt.accounts, "RABO", "RABONL2U", false);
    Out o(opt.out);
    if (!ing)
        o << ":940:\r\n";
    Date day;
    uint64_t left = opt.entries, serial = 1;
    while (left > 0) {
        for (Account &a : accounts) {
            if (left == 0)
                break;
            uint64_t n = StatementSize(r, left);
            left -= n;
            ++a.statement;
            if (ing)
                o << "{1:F01INGBNL2ABXXX0000000000}{2:I940INGBNL2AXN}{4:\r\n"
                  << ":20:P" << day.Yymmdd() << Pad(a.statement, 9) << "\r\n";
            else
                o << ":20:940S" << day.Yymmdd() << "\r\n";
            o << ":25:" << a.iban << "EUR\r\n"
              << ":28C:" << Pad(a.statement, 5) << (ing ? "" : "/1") << "\r\n"
              << Balance(":60F:", a.balance, day, !ing);
            for (uint64_t i = 0; i < n; ++i, ++serial) {
                const Party &p = Parties()[r.Below(Parties().size())];
                bool charge = r.Chance(3);
                bool credit = !charge && NextIsCredit(r, a.balance);
                int64_t cents = charge ? 150 + int64_t(r.Below(2500)) : Amount(r);
                a.balance += credit ? cents : -cents;
                std::string e2e = r.Chance(30) ? "NOTPROVIDED" : "E2E" + Pad(serial, 12);
                std::string mandate =
                    !credit && r.Chance(35) ? "MNDT" + Pad(r.Below(99999999), 8) : std::string();
                std::string ustrd = Swift(Remittance(r, p, serial, day));
                std::string amount = Money(cents, ',');
                if (ing) {
                    o << ":61:" << day.Yymmdd() << day.Mmdd() << (credit ? "C" : "D") << amount
                      << "N" << (charge ? "MSC" : "TRF") << "EREF//" << Pad(serial, 14)
                      << "\r\n/TRCD/"
                      << (charge   ? "00400"
                          : credit ? "00100"
                                   : "01000")
                      << "/\r\n";
                    std::string info = "/EREF/" + e2e + "//";
                    if (!mandate.empty())
                        info += "MARF/" + mandate + "//";
                    if (!charge)
                        info += "CNTP/" + p.iban + "/" + p.bic + "/" + Swift(p.name) + "/" +
                                Swift(p.town) + "///";
                    info +=
                        "REMI/USTD//" + (charge ? "Kosten zakelijk betalingsverkeer" : ustrd) + "/";
                    Info86(o, info);
                } else {
                    static const char *codes[] = {"541", "102", "544", "413", "093"};
                    if (amount.size() < 15)
                        amount = std::string(15 - amount.size(), '0') + amount;
                    o << ":61:" << day.Yymmdd() << (credit ? "C" : "D") << amount << "N"
                      << (charge ? "093" : codes[r.Below(5)])
                      << (e2e == "NOTPROVIDED" ? "NONREF" : "EREF") << "\r\n";
                    if (!charge)
                        o << p.iban << "\r\n";
                    std::string info = "/EREF/" + e2e;
                    if (!mandate.empty())
                        info += "/MARF/" + mandate + "/CSID/NL98ZZZ" + Pad(serial % 999999999, 12);
                    if (!charge)
                        info += std::string(credit ? "/ORDP//NAME/" : "/BENM//NAME/") +
                                Swift(p.name) + "/ADDR/" + Swift(p.street) + " " + Swift(p.town) +
                                " " + p.country;
                    if (r.Chance(5))
                        info += "/INIT//NAME/" + Swift(Parties()[serial % 997].name);
                    info += "/REMI/" + (charge ? "Kosten betalingsverkeer" : ustrd) + "/ISDT/" +
                            day.Iso();
                    Info86(o, info);
                }
            }
            // Some ING exports cut a message off before its ":62F:" and "-}"
            // when another follows; the first one always, so small files have one.
            const bool cut =
                ing && left > 0 && ((a.statement == 1 && &a == &accounts.front()) || r.Chance(10));
            if (cut)
                continue;
            o << Balance(":62F:", a.balance, day, !ing);
            if (ing)
                o << Balance(":64:", a.balance, day, false) << "-}\r\n";
        }
        day.NextWorkday();
    }
    o.Close();
    return 0;
}
