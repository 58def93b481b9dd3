#pragma once
// Runs the independent programs that judge the readers and the exports:
// xmllint, ofxdump, aqbanking-cli. No shell, always under a time-out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace readertest {

// The program's path on PATH; empty when it is not installed.
std::filesystem::path FindProgram(const std::string &name);

// Runs args[0] with its standard output (and, with errorsToo, its errors) into
// output; its exit code, -1 when it did not exit normally, -2 when it was
// killed after timeoutSeconds, 127 when it could not be started.
int RunOutside(const std::vector<std::string> &args, const std::filesystem::path &output,
               int timeoutSeconds = 300, bool errorsToo = true);

// The same for a program that writes settings into the account's home, also
// where it takes the home from the password database whatever HOME says
// (aqbanking-cli does): it runs in a mount namespace of its own in which both
// HOME and the account's entry in /etc/passwd name the test's temporary home,
// and nothing else of the file system is hidden. Exit code 125 when this
// system allows no such namespace.
int RunProgram(const std::vector<std::string> &args, const std::filesystem::path &output,
               int timeoutSeconds = 300, bool errorsToo = false);
// Whether RunProgram can give a program the test's home on this system.
bool HomeCanBeConfined();

// An amount text of the form 12.34 in whole cents.
int64_t Cents(const std::string &text);

// xmllint's verdict on an XML file against a schema of tests/fixtures/xsd
// ("camt.053.001.02.xsd"), or only on its being well-formed when schema is
// empty; with dtd also against the document type it names, found through
// the system's XML catalog (never the network): "" when it passes, else what
// xmllint said and its exit code.
std::string XmllintErrors(const std::filesystem::path &file, const std::string &schema = {},
                          bool dtd = false);
// The folder of the ISO 20022 schemas the tests use.
std::filesystem::path SchemaFolder();

// What aqbanking-cli made of a statement file: its import into a context of
// its own, then the transactions and the balances listed from that context.
struct AqbankingReading
{
    int importCode = -1; // exit code of the import
    int listCode = -1;   // exit code of listing the transactions
    std::string log;     // the import's messages
    // One line per transaction: "value|date|purpose", value as aqbanking
    // writes it ("-10.5:EUR", "12.34").
    std::vector<std::string> transactions;
    // One line per balance of the given type: "date<TAB>value<TAB>account".
    std::vector<std::string> balances;
};
// Copies file into a fresh folder of the test's home and lets aqbanking-cli
// read it there with importer ("swift", "xml") and profile, its settings in
// that folder (-D) and its home confined as by RunProgram. balanceType names
// the balances to list ("noted" holds what a statement file closes with).
AqbankingReading AqbankingRead(const std::filesystem::path &file, const std::string &importer,
                               const std::string &profile,
                               const std::string &balanceType = "noted");
// An MT940 text of ING's form as aqbanking's SWIFT reader can take it: it stops
// with "Too many bytes in line" at the summary line and loops on ":64:" or
// ":65:" right before "-}", so the lines between ":62F:" and "-}" go.
std::string WithoutIngTrailer(const std::string &mt940);
// An aqbanking value text ("-10.5:EUR", "12,34", "-1.00") in whole cents;
// false when it is no amount.
bool AqbankingCents(const std::string &value, int64_t &cents);
// The signed amounts of the reading's transactions in cents, in its order;
// a line whose value is no amount is left out and named in bad.
std::vector<int64_t> AqbankingAmounts(const AqbankingReading &reading, std::string *bad = nullptr);

} // namespace readertest
