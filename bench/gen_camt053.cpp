// Writes a camt.053.001.02 file of N booked entries: one message with a
// statement per account and banking day, opening and closing balances,
// transaction summaries, single payments, batch entries with several
// transaction details (some whose details give no amount, or only some of
// them), bank charges without details, parties with addresses
// and accounts, agents, ultimate debtors, mandates and remittance texts with
// non-ASCII names.
#include "GenCommon.h"

using namespace gen;

namespace {

// The sign of cents picks the indicator: below zero gives DBIT, zero and above give CRDT.
void Balance(Out &o, const char *code, int64_t cents, const Date &d)
{
    o << "<Bal>\n<Tp><CdOrPrtry><Cd>" << code << "</Cd></CdOrPrtry></Tp>\n"
      << "<Amt Ccy=\"EUR\">" << Money(cents) << "</Amt>\n"
      << "<CdtDbtInd>" << (cents < 0 ? "DBIT" : "CRDT") << "</CdtDbtInd>\n"
      << "<Dt><Dt>" << d.Iso() << "</Dt></Dt>\n</Bal>\n";
}

struct Detail
{
    const Party *party;
    int64_t cents; // unsigned part of the entry
    std::string ustrd;
    std::string e2e;
    std::string mandate;
    bool ultimate;
    bool amount = true; // the detail gives its own amount
};

// One TxDtls; credit means the account holder receives, so the party is the debtor.
void TxDtls(Out &o, const Detail &t, bool credit, const gen::Account &acct, bool both,
            uint64_t serial)
{
    const Party &p = *t.party;
    o << "<TxDtls>\n<Refs>\n"
      << "<AcctSvcrRef>" << Pad(serial, 16) << "</AcctSvcrRef>\n"
      << "<EndToEndId>" << t.e2e << "</EndToEndId>\n";
    if (!t.mandate.empty())
        o << "<MndtId>" << t.mandate << "</MndtId>\n";
    o << "</Refs>\n";
    // Without its own amount the detail has no AmtDtls block at all, yet t.cents is still part of
    // the entry's total, so a reader can't rebuild that total from the details alone.
    if (t.amount)
        o << "<AmtDtls><TxAmt><Amt Ccy=\"EUR\">" << Money(t.cents) << "</Amt></TxAmt></AmtDtls>\n";
    o << "<RltdPties>\n";
    // Writes a party and then its account under the same role name, so Dbtr also yields DbtrAcct.
    // A null addr leaves out the postal address.
    auto partyBlock = [&](const char *role, const std::string &name, const std::string &iban,
                          const Party *addr) {
        o << "<" << role << ">\n<Nm>" << XmlEscape(name) << "</Nm>\n";
        if (addr)
            o << "<PstlAdr>\n<Ctry>" << addr->country << "</Ctry>\n<AdrLine>"
              << XmlEscape(addr->street) << "</AdrLine>\n<AdrLine>" << XmlEscape(addr->town)
              << "</AdrLine>\n</PstlAdr>\n";
        o << "</" << role << ">\n<" << role << "Acct><Id><IBAN>" << iban << "</IBAN></Id></" << role
          << "Acct>\n";
    };
    // Both branches write the debtor side before the creditor side, as the schema's fixed element
    // order requires; only who fills which role changes with the direction.
    if (credit) {
        // serial is the detail's number, not the entry's: the single detail of entry 1 has 16,
        // which is no multiple of 3 and gets no address, while that of entry 3 has 48 and gets
        // one.
        partyBlock("Dbtr", p.name, p.iban, serial % 3 == 0 ? &p : nullptr);
        // The index runs from 0 to 996, so the party table needs at least 997 entries. The element
        // belongs between the debtor's account and the creditor.
        if (t.ultimate)
            o << "<UltmtDbtr><Nm>" << XmlEscape(Parties()[serial % 997].name)
              << "</Nm></UltmtDbtr>\n";
        if (both)
            partyBlock("Cdtr", acct.owner, acct.iban, nullptr);
    } else {
        if (both)
            partyBlock("Dbtr", acct.owner, acct.iban, nullptr);
        partyBlock("Cdtr", p.name, p.iban, serial % 3 == 0 ? &p : nullptr);
    }
    o << "</RltdPties>\n<RltdAgts>\n";
    const std::string &dbtrBic = credit ? p.bic : acct.bic;
    const std::string &cdtrBic = credit ? acct.bic : p.bic;
    o << "<DbtrAgt><FinInstnId><BIC>" << dbtrBic << "</BIC></FinInstnId></DbtrAgt>\n"
      << "<CdtrAgt><FinInstnId><BIC>" << cdtrBic << "</BIC></FinInstnId></CdtrAgt>\n"
      << "</RltdAgts>\n<RmtInf><Ustrd>" << XmlEscape(t.ustrd) << "</Ustrd></RmtInf>\n</TxDtls>\n";
}

} // namespace

int main(int argc, char **argv)
{
    Options opt = ParseArgs(argc, argv,
                            "usage: gen_camt053 [--accounts K] [--seed S] N OUT.xml\n"
                            "  writes a camt.053 file of N booked entries over K accounts");
    // The draws in main come from this one generator in a fixed order, so an added, dropped or
    // moved draw changes what is generated after it.
    Rng r(opt.seed);
    // The accounts keep their balance and statement number from day to day. At least one is
    // needed: accounts[0] names the recipient, and without any the loop below would never use up
    // its entries.
    std::vector<Account> accounts = MakeAccounts(opt.accounts, "INGB", "INGBNL2A", false);
    Out o(opt.out);
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
         "<BkToCstmrStmt>\n<GrpHdr>\n"
      << "<MsgId>SLDV" << Pad(opt.seed, 6) << Pad(opt.entries, 10) << "</MsgId>\n"
      << "<CreDtTm>2025-01-01T06:15:00.000+01:00</CreDtTm>\n"
         "<MsgRcpt><Nm>"
      << XmlEscape(accounts[0].owner)
      << "</Nm></MsgRcpt>\n"
         "<MsgPgntn><PgNb>1</PgNb><LastPgInd>true</LastPgInd></MsgPgntn>\n"
         "</GrpHdr>\n";

    Date day;
    uint64_t left = opt.entries, serial = 1;
    while (left > 0) {
        for (Account &a : accounts) {
            if (left == 0)
                break;
            // The size must lie between 1 and left: a larger one would wrap the unsigned left
            // around, and zero would bring the loop no nearer to its end.
            uint64_t n = StatementSize(r, left);
            left -= n;
            ++a.statement;
            // Draw the statement's entries first: the balances come before them.
            struct Entry
            {
                bool credit;
                int kind; // 0 single, 1 batch, 2 charge without details
                std::vector<Detail> details;
                int64_t cents;
                std::string info;
            };
            std::vector<Entry> entries(n);
            // Kept because the loop below moves a.balance on, while the opening balance and the
            // net total still need the old value.
            int64_t open = a.balance;
            for (Entry &e : entries) {
                uint64_t k = r.Below(100);
                // With k from 0 to 99, the values 0 to 9 give a batch, 10 to 12 a charge and the
                // other 87 a single payment.
                e.kind = k < 10 ? 1 : k < 13 ? 2 : 0;
                // A charge is always a debit and skips the draw. The balance passed in already
                // includes the earlier entries of this statement.
                e.credit = e.kind != 2 && NextIsCredit(r, a.balance);
                e.cents = 0;
                // A batch gets 2 to 8 details, a single payment one and a charge none, which skips
                // the detail loop.
                int parts = e.kind == 1 ? int(2 + r.Below(7)) : e.kind == 0 ? 1 : 0;
                // Some banks give a batch's details no amounts, or only some.
                const uint64_t amounts = e.kind == 1 ? r.Below(100) : 99;
                for (int i = 0; i < parts; ++i) {
                    Detail t;
                    t.party = &Parties()[r.Below(Parties().size())];
                    t.cents = Amount(r);
                    t.ustrd = Remittance(r, *t.party, serial + uint64_t(i), day);
                    t.e2e = r.Chance(30) ? "NOTPROVIDED" : "E2E" + Pad(serial * 10 + i, 12);
                    t.mandate = !e.credit && r.Chance(35) ? "MNDT" + Pad(r.Below(99999999), 8)
                                                          : std::string();
                    t.ultimate = e.credit && r.Chance(8);
                    // amounts is drawn once per batch: from 30 up all details show their amount,
                    // from 15 to 29 only those at even i, below 15 none. A batch of five with 20
                    // shows amounts at 0, 2 and 4. Single payments use 99 and so always show
                    // theirs.
                    t.amount = amounts >= 30 || (amounts >= 15 && i % 2 == 0);
                    e.cents += t.cents;
                    e.details.push_back(std::move(t));
                }
                if (e.kind == 2) {
                    e.cents = 150 + int64_t(r.Below(2500));
                    e.info =
                        "Kosten betalingsverkeer " + Pad(day.m, 2) + "-" + std::to_string(day.y);
                } else if (e.kind == 1)
                    e.info = std::string(e.credit ? "Incasso batch " : "Verzamelbetaling ") +
                             Pad(serial, 8) + " '" + std::to_string(parts) + " posten'";
                else
                    e.info = e.credit ? "SEPA Overboeking" : "SEPA Incasso algemeen doorlopend";
                // The direction becomes a sign only here; e.cents itself stays positive for the
                // amount fields and the gross sum.
                a.balance += e.credit ? e.cents : -e.cents;
            }
            std::string id = std::to_string(day.y) + "-" + Pad(a.statement, 5);
            o << "<Stmt>\n<Id>" << id << "</Id>\n<ElctrncSeqNb>" << a.statement
              << "</ElctrncSeqNb>\n<CreDtTm>" << day.Iso()
              << "T23:59:59.000+01:00</CreDtTm>\n<FrToDt><FrDtTm>" << day.Iso()
              << "T00:00:00.000+01:00</FrDtTm><ToDtTm>" << day.Iso()
              << "T23:59:59.000+01:00</ToDtTm></FrToDt>\n"
              << "<Acct>\n<Id><IBAN>" << a.iban << "</IBAN></Id>\n"
              << "<Ccy>EUR</Ccy>\n<Ownr><Nm>" << XmlEscape(a.owner)
              << "</Nm></Ownr>\n<Svcr><FinInstnId><BIC>" << a.bic
              << "</BIC></FinInstnId></Svcr>\n</Acct>\n";
            Balance(o, "OPBD", open, day);
            Balance(o, "CLBD", a.balance, day);
            if (a.statement % 4 == 0)
                Balance(o, "CLAV", a.balance, day);
            // Gross turnover: a credit of 500 and a debit of 200 give a sum of 700, while the net
            // below is 300 and CRDT.
            int64_t sum = 0;
            for (Entry &e : entries)
                sum += e.cents;
            o << "<TxsSummry>\n<TtlNtries><NbOfNtries>" << n << "</NbOfNtries><Sum>" << Money(sum)
              << "</Sum><TtlNetNtryAmt>" << Money(a.balance - open) << "</TtlNetNtryAmt><CdtDbtInd>"
              << (a.balance >= open ? "CRDT" : "DBIT") << "</CdtDbtInd></TtlNtries>\n"
              << "</TxsSummry>\n";
            // Writing draws a random number too, for the proprietary code, so this loop is also
            // part of the fixed order of draws.
            for (Entry &e : entries) {
                const char *fam = e.kind == 2   ? "CHRG"
                                  : e.kind == 1 ? (e.credit ? "IDDT" : "ICDT")
                                                : (e.credit ? "RCDT" : "ICDT");
                const char *domn = e.kind == 2 ? "ACMT" : "PMNT";
                const char *sub = e.kind == 2 ? "OTHR" : e.kind == 1 ? "ESCT" : "ESCT";
                o << "<Ntry>\n<NtryRef>" << Pad(serial, 10) << "</NtryRef>\n"
                  << "<Amt Ccy=\"EUR\">" << Money(e.cents) << "</Amt>\n"
                  << "<CdtDbtInd>" << (e.credit ? "CRDT" : "DBIT") << "</CdtDbtInd>\n"
                  << "<Sts>BOOK</Sts>\n<BookgDt><Dt>" << day.Iso() << "</Dt></BookgDt>\n<ValDt><Dt>"
                  << day.Iso() << "</Dt></ValDt>\n<AcctSvcrRef>" << Pad(serial * 31, 16)
                  << "</AcctSvcrRef>\n<BkTxCd>\n<Domn><Cd>" << domn << "</Cd><Fmly><Cd>" << fam
                  << "</Cd><SubFmlyCd>" << sub << "</SubFmlyCd></Fmly></Domn>\n<Prtry><Cd>N"
                  << Pad(r.Below(999), 3) << "</Cd><Issr>" << a.bic.substr(0, 4)
                  << "</Issr></Prtry>\n"
                  << "</BkTxCd>\n";
                if (e.kind != 2) {
                    o << "<NtryDtls>\n";
                    if (e.kind == 1)
                        o << "<Btch><NbOfTxs>" << e.details.size()
                          << "</NbOfTxs><TtlAmt Ccy=\"EUR\">" << Money(e.cents)
                          << "</TtlAmt></Btch>\n";
                    uint64_t i = 0;
                    // A detail's number is the entry's serial times 16 plus its place. Eight
                    // details at most keep the ranges apart: entry 2 stays within 32 to 39 and
                    // entry 3 starts at 48. The account holder's own side is given only for single
                    // payments whose serial is a multiple of 5.
                    for (const Detail &t : e.details)
                        TxDtls(o, t, e.credit, a, e.kind == 0 && serial % 5 == 0,
                               serial * 16 + i++);
                    o << "</NtryDtls>\n";
                }
                o << "<AddtlNtryInf>" << XmlEscape(e.info) << "</AddtlNtryInf>\n"
                  << "</Ntry>\n";
                ++serial;
            }
            o << "</Stmt>\n";
        }
        day.NextWorkday();
    }
    o << "</BkToCstmrStmt>\n</Document>\n";
    o.Close();
    return 0;
}
