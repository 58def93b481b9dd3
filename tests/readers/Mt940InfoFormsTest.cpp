/*
 * Checks how MT940InfoForms::Apply turns the information text of a bank entry into named columns
 * of a StatementRow. Each test hands a table of cases to runCases, which calls Apply on copies and
 * compares the whole row and the text left behind. The tables are grouped by dialect number: 0, 3
 * and 10 first, then 1, 6, 7 and 8, then 9, then 2, 4 and 5. The mark (C, D, RC, RD) matters
 * because it decides the PartyType expected with a party name.
 */
#include <gtest/gtest.h>

#include "readers/MT940InfoForms.h"

namespace {

// The last member has a default, so a table row may leave it out. The expected row is compared as
// a whole: a column that Apply writes beyond the listed ones fails the case just as an absent one
// does.
struct Case
{
    // A plain int, so that a table can carry the bare number; runCases casts it to MT940Dialect.
    int dialect;
    const char *mark;
    std::string text;
    StatementRow expected;    // the whole row after the form
    // An empty string here is a real expectation, that the text ends up empty, and not a way to
    // skip the check.
    std::string infoAfter;    // the information text after the form ("=" : unchanged)
    StatementRow before = {}; // columns the row held before the form
};

// Apply changes both the text and the row in place, so each case works on its own copies and the
// constants shared between cases stay as they are. EXPECT is used instead of ASSERT, so one
// failing case does not hide those after it.
void runCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        StatementRow row = c.before;
        std::string info = c.text;
        MT940InfoForms::Apply(static_cast<MT940Dialect>(c.dialect), info, c.mark, row);
        EXPECT_EQ(row, c.expected) << "dialect " << c.dialect << ": " << c.text;
        // The text is checked apart from the row, since dialects 9 and 10 take the "|" separators
        // out of it while the keyword forms leave it alone.
        EXPECT_EQ(info, c.infoAfter == "=" ? c.text : c.infoAfter) << c.text;
    }
}

// Keys between slashes, each followed by its value. The last value has no closing slash: the end
// of the text must close it as well.
const std::string kAbn = ":86:/TRTP/SEPA OVERBOEKING/IBAN/NL00TEST0123456789/BIC/TESTNL2A"
                         "/NAME/ACME BV/REMI/Invoice 42/EREF/NOTPROVIDED";
// The same payment written with labels that end in a colon. A value holds blanks of its own ("ACME
// BV"), so it runs to the next label and not to the next blank.
const std::string kLabels = ":86:SEPA OVERBOEKING IBAN: NL00TEST0123456789 BIC: TESTNL2A NAAM: "
                            "ACME BV OMSCHRIJVING: Invoice 42 KENMERK: E1";

// The row for kAbn. Only the issuer, which follows from the dialect, and the role, which follows
// from the mark, differ between cases. Ustrd ends in a blank because the key form puts one after
// the remittance text; the label form does not, see "Invoice 42" in the kLabels case.
StatementRow abnRow(const char *issuer, const char *role)
{
    return {{"PrtryCd", "SEPA OVERBOEKING"},
            {"PrtryIssr", issuer},
            {"PartyIBAN", "NL00TEST0123456789"},
            {"PartyBIC", "TESTNL2A"},
            {"PartyNm", "ACME BV"},
            {"PartyType", role},
            {"Ustrd", "Invoice 42 "},
            {"RefsEndToEndId", "NOTPROVIDED"}};
}

} // namespace

TEST(Mt940InfoForms, NoFormAndSubfieldForm)
{
    // The bars separate the pieces of the text and are gone afterwards. The ">23" here stands
    // inside a piece, not at its start, and still has to be cut from Ustrd.
    const std::string triodos = "|:86:000|>20TESTNL2A|>21NL00TEST0123456789|>22Payment for>23 "
                                "invoice 7|>24 and more";
    // Dialects 0 and 3 copy the text to Ustrd, tag included, and an empty text still sets the
    // column. In dialect 10 the markers alone do not decide the result: with ">20" and ">21"
    // together in the last piece, no BIC or IBAN is filled and both values run together in Ustrd,
    // and the short text with just ">22" and ">23" gives an empty Ustrd.
    runCases({
        {0,
         "C",
         ":86:/EREF/ABC//NAME/ACME/REMI/Invoice 12",
         {{"Ustrd", ":86:/EREF/ABC//NAME/ACME/REMI/Invoice 12"}},
         "="},
        {3, "D", "", {{"Ustrd", ""}}, "="},
        {10,
         "C",
         triodos,
         {{"PartyBIC", "TESTNL2A"},
          {"PartyIBAN", "NL00TEST0123456789"},
          {"Ustrd", "Payment for invoice 7 and more"}},
         ":86:000>20TESTNL2A>21NL00TEST0123456789>22Payment for>23 invoice 7>24 and more"},
        {10,
         "C",
         "|:86:000|>22Payment|>23 for rent",
         {{"Ustrd", ""}},
         ":86:000>22Payment>23 for rent"},
        {10,
         "C",
         "|:86:000|>20TESTNL2A>21NL00TEST0123456789",
         {{"Ustrd", "TESTNL2ANL00TEST0123456789"}},
         ":86:000>20TESTNL2A>21NL00TEST0123456789"},
        // A marker below the first one, and a second occurrence, stay.
        {10, "C", "|>23a>22b>23c", {{"Ustrd", "a>22b>23c"}}, ">23a>22b>23c"},
    });
}

// Dialects 1, 6, 7 and 8 share one form: keys between slashes are tried first, then the label
// variants, and at last the text itself goes to Ustrd. In the BETAALAUTOMAAT case that last step
// drops the ":86:" tag, while a key cut off before its value keeps the tag in Ustrd.
TEST(Mt940InfoForms, KeywordFormAAndItsFallbacks)
{
    // Without the BIC label the IBAN must end at "NAAM:" instead, and PartyBIC must stay unset
    // rather than become empty.
    const std::string noBic = ":86:SEPA OVERBOEKING IBAN: NL00TEST0123456789 NAAM: ACME BV "
                              "OMSCHRIJVING: Invoice 42 KENMERK: E1";
    const std::string noBicNoRef = ":86:SEPA IBAN: NL00TEST0123456789 NAAM: ACME BV "
                                   "OMSCHRIJVING: Invoice 42";
    // The labels come in another order here, with the IBAN after the description, so "Rent" has to
    // stop at "IBAN:".
    const std::string incasso = ":86:INCASSANT: NL00ZZZ1 NAAM: ACME MACHTIGING: M7 OMSCHRIJVING: "
                                "Rent IBAN: NL00TEST0123456789 KENMERK: E9";
    // A value ends at the next slash, so "/REMI/a/b/c/" yields just "a ", and a repeated key
    // overwrites: x, then y. The piece after a key is its value even when it spells a key, as in
    // "/NAME/IBAN/X/". "/EREF/" at the end has an empty value, "/EREF" has none and falls back.
    // PrtryTp is expected with CSID for a Cdtr only. Blanks inside the slashes make "/NAME /" no
    // key at all.
    runCases({
        {1, "C", kAbn, abnRow("ABNANL2A", "Dbtr"), "="},
        {6, "D", kAbn, abnRow("KNAB", "Cdtr"), "="},
        {7, "RC", kAbn, abnRow("MOLLIE", "Cdtr"), "="},
        {8, "RD", kAbn, abnRow("FVLBNL22A", "Dbtr"), "="},
        {1,
         "D",
         "/NAME/ACME/CSID/NL00ZZZ000000000000/",
         {{"PartyNm", "ACME"},
          {"PartyType", "Cdtr"},
          {"PrvtId", "NL00ZZZ000000000000"},
          {"PrtryTp", "CreditorSchemeIdentification"}},
         "="},
        {1,
         "C",
         "/NAME/ACME/CSID/NL00ZZZ000000000000/",
         {{"PartyNm", "ACME"}, {"PartyType", "Dbtr"}, {"PrvtId", "NL00ZZZ000000000000"}},
         "="},
        {1, "D", "/REMI/a/b/c/", {{"Ustrd", "a "}}, "="},
        {1, "D", "/REMI/x//REMI/y/", {{"Ustrd", "y "}}, "="},
        {1, "D", "/EREF//MARF/M1/", {{"RefsEndToEndId", ""}, {"RefsMndtId", "M1"}}, "="},
        {1, "D", "/NAME/IBAN/X/", {{"PartyNm", "IBAN"}, {"PartyType", "Cdtr"}}, "="},
        {1, "D", "/pref/P1/", {{"PmtInfId", "P1"}}, "="},
        // A key without its value: what was written stays, Ustrd gets the whole text.
        {1,
         "D",
         ":86:/TRTP/X/EREF",
         {{"PrtryCd", "X"}, {"PrtryIssr", "ABNANL2A"}, {"Ustrd", ":86:/TRTP/X/EREF"}},
         "="},
        {1,
         "D",
         ":86:/TRTP/X/EREF/",
         {{"PrtryCd", "X"}, {"PrtryIssr", "ABNANL2A"}, {"RefsEndToEndId", ""}},
         "="},
        {1, "D", "/NAME /x/ NAME/y", {{"Ustrd", "/NAME /x/ NAME/y"}}, "="},
        {1,
         "C",
         kLabels,
         {{"PartyIBAN", "NL00TEST0123456789"},
          {"PartyBIC", "TESTNL2A"},
          {"PartyNm", "ACME BV"},
          {"PartyType", "Dbtr"},
          {"Ustrd", "Invoice 42"},
          {"RefsEndToEndId", "E1"}},
         "="},
        {1,
         "D",
         noBic,
         {{"PartyIBAN", "NL00TEST0123456789"},
          {"PartyNm", "ACME BV"},
          {"PartyType", "Cdtr"},
          {"Ustrd", "Invoice 42"},
          {"RefsEndToEndId", "E1"}},
         "="},
        {1,
         "C",
         noBicNoRef,
         {{"PartyIBAN", "NL00TEST0123456789"},
          {"PartyNm", "ACME BV"},
          {"PartyType", "Dbtr"},
          {"Ustrd", "Invoice 42"}},
         "="},
        // Variant 4 comes after variant 2 and writes over it.
        {1,
         "D",
         incasso,
         {{"PmtInfId", "NL00ZZZ1"},
          {"PartyNm", "ACME"},
          {"PartyType", "Cdtr"},
          {"RefsMndtId", "M7"},
          {"Ustrd", "Rent"},
          {"PartyIBAN", "NL00TEST0123456789"},
          {"RefsEndToEndId", "E9"}},
         "="},
        // Keys win over labels.
        {1, "C", kLabels + " /EREF/E1/", {{"RefsEndToEndId", "E1"}}, "="},
        {7,
         "D",
         ":86:BETAALAUTOMAAT 12.34 PASNR 001",
         {{"Ustrd", "BETAALAUTOMAAT 12.34 PASNR 001"}},
         "="},
        {1, "D", "", {{"Ustrd", ""}}, "="},
    });
}

TEST(Mt940InfoForms, PlainForm)
{
    // The first case starts with PartyNm already filled, and that name is cut from the first
    // piece, leaving the bare IBAN. Without a known name the whole piece lands in PartyIBAN.
    // Blanks at the end of a piece are dropped in Ustrd ("Invoice 42part two") but kept in the
    // information text.
    runCases({
        {9,
         "C",
         "|:86:NL00TEST0123456789 ACME BV|Invoice 42 |part two",
         {{"PartyNm", "ACME BV"},
          {"PartyIBAN", "NL00TEST0123456789"},
          {"Ustrd", "Invoice 42part two"}},
         ":86:NL00TEST0123456789 ACME BVInvoice 42 part two",
         {{"PartyNm", "ACME BV"}}},
        {9,
         "C",
         "|:86:NL00TEST0123456789 ACME BV",
         {{"PartyIBAN", "NL00TEST0123456789 ACME BV"}, {"Ustrd", ""}},
         ":86:NL00TEST0123456789 ACME BV"},
        {9, "C", "", {{"Ustrd", ""}}, ""},
    });
}

TEST(Mt940InfoForms, KeywordFormsBAndC)
{
    // CNTP takes four values in a fixed order: IBAN, BIC, name and place. The text itself follows
    // "/REMI/USTD//".
    const std::string ing = "/EREF/ABC123//CNTP/NL00TEST0123456789/TESTNL2A/EXAMPLE SHOP/UTRECHT"
                            "//REMI/USTD//Invoice 42/";
    // No PrtryCd or PrtryIssr is expected, since those columns come with a TRCD key and this text
    // has none.
    auto ingRow = [](const char *role) {
        return StatementRow{{"RefsEndToEndId", "ABC123"}, {"PartyIBAN", "NL00TEST0123456789"},
                            {"PartyBIC", "TESTNL2A"},     {"PartyNm", "EXAMPLE SHOP"},
                            {"PartyAdress", "UTRECHT"},   {"PartyType", role},
                            {"Ustrd", "Invoice 42"}};
    };
    // CNTP writes its fields one by one: cut off after the BIC, it leaves IBAN and BIC filled,
    // sets no PartyType and puts the whole text in Ustrd. USTD joins at most two pieces, so a/b/c
    // gives "a b". In dialect 4 the name is found by position, the third piece after BENM or ORDP,
    // which is why "/BENM/A/B/C/" gives "C". A CSID without a party gets no PrtryTp, even with
    // mark D. Keys of the other dialect's form are passed over and leave the row empty.
    runCases({
        {2, "C", ing, ingRow("Dbtr"), "="},
        {5, "D", ing, ingRow("Cdtr"), "="},
        {2, "RD", ing, ingRow("Dbtr"), "="},
        {5,
         "C",
         "/TRCD/00100/:86:/EREF/ABC123/",
         {{"PrtryCd", "00100"}, {"PrtryIssr", "INGBNL2A"}, {"RefsEndToEndId", "ABC123"}},
         "="},
        {2, "C", "/USTD//part one/part two/", {{"Ustrd", "part one part two"}}, "="},
        {2, "C", "/USTD//a/b/c/", {{"Ustrd", "a b"}}, "="},
        {2,
         "C",
         "/CNTP///NAME ONLY//",
         {{"PartyIBAN", ""},
          {"PartyBIC", ""},
          {"PartyNm", "NAME ONLY"},
          {"PartyAdress", ""},
          {"PartyType", "Dbtr"}},
         "="},
        {2,
         "C",
         "x/CNTP/NL00TEST0123456789/TESTNL2A",
         {{"PartyIBAN", "NL00TEST0123456789"},
          {"PartyBIC", "TESTNL2A"},
          {"Ustrd", "x/CNTP/NL00TEST0123456789/TESTNL2A"}},
         "="},
        {2, "C", "/PREF/P1//MARF/M1/", {{"PmtInfId", "P1"}, {"RefsMndtId", "M1"}}, "="},
        {4, "D", "/MARF/M2//PREF/P2/", {{"RefsMndtId", "M2"}, {"PmtInfId", "P2"}}, "="},
        {2, "C", "x/USTD//", {{"Ustrd", ""}}, "="},
        {2, "C", "x/USTD/", {{"Ustrd", "x/USTD/"}}, "="},
        {2, "C", "/BENM//NAME/X/REMI/Y/CSID/Z/", {}, "="},
        {4, "C", "/TRCD/00100/", {{"PrtryCd", "00100"}, {"PrtryIssr", "RABOBANK"}}, "="},
        {4,
         "D",
         "/BENM//NAME/EXAMPLE SHOP/",
         {{"PartyNm", "EXAMPLE SHOP"}, {"PartyType", "Cdtr"}},
         "="},
        {4, "C", "/ORDP//NAME/X/", {{"PartyNm", "X"}, {"PartyType", "Dbtr"}}, "="},
        {4, "C", "/BENM/A/B/C/", {{"PartyNm", "C"}, {"PartyType", "Dbtr"}}, "="},
        {4, "C", "/INIT//NAME/ACME/", {{"InitgPtyNm", "ACME"}}, "="},
        {4, "C", "/INIT//ID/EREF/E5/", {{"RefsEndToEndId", "E5"}}, "="},
        {4, "C", "/REMI/Invoice 42/", {{"Ustrd", "Invoice 42 "}}, "="},
        {4, "C", "/REMI/a/EREF/b/", {{"Ustrd", "a "}, {"RefsEndToEndId", "b"}}, "="},
        {4,
         "D",
         "/ORDP//NAME/X//CSID/NL00ZZZ123/",
         {{"PartyNm", "X"},
          {"PartyType", "Cdtr"},
          {"PrvtId", "NL00ZZZ123"},
          {"PrtryTp", "CreditorSchemeIdentification"}},
         "="},
        {4,
         "C",
         "/ORDP//NAME/X//CSID/NL00ZZZ123/",
         {{"PartyNm", "X"}, {"PartyType", "Dbtr"}, {"PrvtId", "NL00ZZZ123"}},
         "="},
        {4, "C", "/EREF/A//EREF/B/", {{"RefsEndToEndId", "B"}}, "="},
        // Keys match in any letter case, also through case folding beyond
        // ASCII ("ſ" folds to "s"); a look-alike letter is no key.
        {2,
         "C",
         "/eref/E1//Cntp/NL00/BIC1/Nm/Adr//remi/uſtd//Text/",
         {{"RefsEndToEndId", "E1"},
          {"PartyIBAN", "NL00"},
          {"PartyBIC", "BIC1"},
          {"PartyNm", "Nm"},
          {"PartyAdress", "Adr"},
          {"PartyType", "Dbtr"},
          {"Ustrd", "Text"}},
         "="},
        {4, "D", "/ReMi/Text/cſid/NL00ZZZ/", {{"Ustrd", "Text "}, {"PrvtId", "NL00ZZZ"}}, "="},
        {2, "C", "/ＥREF/x/trcdx/y/", {}, "="},
        {4, "C", "/EREF/PREF/X/", {{"RefsEndToEndId", "PREF"}}, "="},
        {4, "C", "/eref/A/", {{"RefsEndToEndId", "A"}}, "="},
        {4, "C", "/EREF /A/ EREF/B/", {}, "="},
        {4, "C", "/CNTP/a/b/c/d/USTD//x/", {}, "="},
        {4, "C", "/ORDP//NAME", {{"Ustrd", "/ORDP//NAME"}}, "="},
        {4, "C", "/INIT//NAME", {{"Ustrd", "/INIT//NAME"}}, "="},
    });
}
