/*
 * Makes reproducible bank data and writes it out. ParseArgs turns the command line into Options,
 * and the functions that draw at random take an Rng by reference, so they share one state and the
 * order of calls decides what comes out: a draw added or removed shifts the values after it. The
 * pool of Parties has its own fixed seed and does not depend on the run's. Text is UTF-8 until
 * FoldAscii or XmlEscape prepares it for a format, and Out collects the bytes. Usage and write
 * errors end the process instead of being returned.
 */
#pragma once
// Shared pieces of the input generators: a seeded random source, calendar
// dates, valid IBANs, a pool of counter-parties with non-ASCII names, money in
// integer cents, a buffered output file and the command line. Everything is
// deterministic: the same arguments always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

// splitmix64: small, fast and good enough for test data.
class Rng
{
  public:
    // A seed of 0 works too, since Next adds its constant before it mixes.
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next()
    {
        // The state moves by an odd constant, so it passes through all 2^64 values before it
        // repeats; the shifts and multiplications only scramble a copy.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. With n = 0 it returns 0 without a draw, so the sequence does not move on.
    uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // The vector must hold at least one element, because Below(0) gives index 0. The reference is
    // valid as long as the vector is unchanged.
    template <class T> const T &Pick(const std::vector<T> &v) { return v[Below(v.size())]; }

  private:
    uint64_t s_;
};

// The width is a minimum: Pad(7, 2) gives "07" but Pad(123, 2) gives "123", so callers with fixed
// fields reduce the value first. The buffer limits the result to 31 characters.
inline std::string Pad(uint64_t v, int width)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*llu", width, static_cast<unsigned long long>(v));
    return b;
}

// A calendar day without checks of its own: m must stay in 1..12, as it indexes the tables below.
// The default day is a Tuesday.
struct Date
{
    int y = 2024, m = 1, d = 2;

    static int DaysIn(int y, int m)
    {
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // By this rule 2024 and 2000 are leap years and 1900 is not.
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 2 && leap ? 29 : days[m - 1];
    }
    // Steps one day at a time so that month and year ends carry over: 2024-02-28 plus 2 passes the
    // 29th and becomes 2024-03-01. Zero or a negative n leaves the date as it is.
    void AddDays(int n)
    {
        for (int i = 0; i < n; ++i)
            if (++d > DaysIn(y, m)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
    }
    // Monday 0 .. Sunday 6 (Sakamoto).
    int Weekday() const
    {
        static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
        // January and February count with the year before, so that the leap day comes last. For
        // 2024-01-02, yy is 2023 and the sum 2023 + 505 - 20 + 5 + 0 + 2 = 2515 leaves 2; the
        // return line turns that into 1, Tuesday.
        int yy = m < 3 ? y - 1 : y;
        int w = (yy + yy / 4 - yy / 100 + yy / 400 + t[m - 1] + d) % 7; // Sunday 0
        return (w + 6) % 7;
    }
    // Next banking day (Monday to Friday).
    void NextWorkday()
    {
        // Moves at least one day, even from a workday: Friday, Saturday and Sunday all lead to
        // Monday. Holidays are not considered.
        do
            AddDays(1);
        while (Weekday() >= 5);
    }
    std::string Iso() const { return Pad(y, 4) + "-" + Pad(m, 2) + "-" + Pad(d, 2); }
    std::string Yymmdd() const { return Pad(y % 100, 2) + Pad(m, 2) + Pad(d, 2); }
    std::string Ddmmyy() const { return Pad(d, 2) + Pad(m, 2) + Pad(y % 100, 2); }
    std::string Mmdd() const { return Pad(m, 2) + Pad(d, 2); }
    std::string Compact() const { return Pad(y, 4) + Pad(m, 2) + Pad(d, 2); }
};

// ISO 13616 check digits over BBAN + country + "00", letters as 10..35.
inline std::string MakeIban(std::string_view country, std::string_view bban)
{
    // The country and a "00" placeholder go behind the BBAN because the check is computed in that
    // order. Both inputs must consist of digits and capital letters, since the loop treats
    // whatever is not a digit as a letter.
    std::string s = std::string(bban) + std::string(country) + "00";
    // Taking the remainder at each character keeps the number small; the whole IBAN as one number
    // would not fit an integer.
    unsigned rem = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            rem = (rem * 10 + unsigned(c - '0')) % 97;
        else {
            // A letter stands for two digits, hence the factor 100 instead of 10: N is 23 and L is
            // 21.
            unsigned v = unsigned(c - 'A' + 10);
            rem = (rem * 100 + v) % 97;
        }
    }
    // A remainder of 0 to 96 gives check digits 98 down to 02. With them in place of "00" the
    // whole leaves 1, which is what IsValidIban tests.
    return std::string(country) + Pad(98 - rem, 2) + std::string(bban);
}

// Whether a text is an IBAN with correct check digits.
inline bool IsValidIban(std::string_view iban)
{
    // The lower bound also keeps substr(4) within the text. The length is not compared with the
    // one the country prescribes.
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    // Moves country and check digits to the end, the order MakeIban computed them in. Spaces and
    // small letters make the text invalid.
    std::string s = std::string(iban.substr(4)) + std::string(iban.substr(0, 4));
    unsigned rem = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            rem = (rem * 10 + unsigned(c - '0')) % 97;
        else if (c >= 'A' && c <= 'Z')
            rem = (rem * 100 + unsigned(c - 'A' + 10)) % 97;
        else
            return false;
    }
    return rem == 1;
}

inline std::string DutchIban(std::string_view bank, uint64_t number)
{
    // The modulo keeps the account at ten digits, so numbers that differ by a multiple of
    // 10,000,000,000 give the same IBAN.
    return MakeIban("NL", std::string(bank) + Pad(number % 10000000000ull, 10));
}

// Belgian BBAN: 3-digit bank, 7-digit account, 2-digit mod-97 check.
inline std::string BelgianIban(uint64_t number)
{
    // Puts 539 before the last seven digits of number: 1234567 becomes 5391234567, whose remainder
    // by 97 is 78, so the BBAN is 539123456778.
    uint64_t ten = 5390000000ull + number % 10000000ull;
    uint64_t chk = ten % 97;
    // A remainder of 0 is written as 97, so the check runs from 01 to 97.
    if (chk == 0)
        chk = 97;
    return MakeIban("BE", Pad(ten, 10) + Pad(chk, 2));
}

struct Bank
{
    const char *code; // four letters of a Dutch BBAN
    const char *bic;
};
inline const std::vector<Bank> &Banks()
{
    static const std::vector<Bank> banks = {
        {"INGB", "INGBNL2A"}, {"RABO", "RABONL2U"}, {"ABNA", "ABNANL2A"}, {"TRIO", "TRIONL2U"},
        {"SNSB", "SNSBNL2A"}, {"KNAB", "KNABNL2H"}, {"ASNB", "ASNBNL21"}, {"BUNQ", "BUNQNL2A"}};
    return banks;
}

struct Party
{
    std::string name;  // UTF-8, may hold non-ASCII letters and "&"
    std::string ascii; // the same name folded to ASCII, for the SWIFT/CODA formats
    std::string iban;
    std::string bic;
    std::string street;
    std::string town; // postcode and town
    std::string country;
    bool company = false;
};

// Folds the accented letters used by the name pool to plain ASCII.
inline std::string FoldAscii(std::string_view s)
{
    // Pairs of a UTF-8 letter and its replacement, compared as bytes. A letter added to the name
    // pool needs a pair here, or it turns into a question mark in Party::ascii.
    static const char *map[][2] = {
        {"á", "a"},  {"à", "a"},  {"ä", "a"}, {"å", "a"}, {"â", "a"}, {"Å", "A"}, {"Ä", "A"},
        {"é", "e"},  {"è", "e"},  {"ë", "e"}, {"ê", "e"}, {"É", "E"}, {"í", "i"}, {"ï", "i"},
        {"ó", "o"},  {"ö", "o"},  {"ø", "o"}, {"ô", "o"}, {"Ö", "O"}, {"Ø", "O"}, {"ú", "u"},
        {"ü", "u"},  {"û", "u"},  {"Ü", "U"}, {"ç", "c"}, {"Ç", "C"}, {"ñ", "n"}, {"ß", "ss"},
        {"æ", "ae"}, {"Æ", "AE"}, {"ł", "l"}, {"Ł", "L"}, {"ż", "z"}, {"Ż", "Z"}, {"ć", "c"},
        {"č", "c"},  {"ğ", "g"},  {"ş", "s"}, {"ő", "o"}, {"š", "s"}, {"ë", "e"}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            out += s[i++];
            continue;
        }
        bool done = false;
        for (auto &m : map) {
            size_t n = std::strlen(m[0]);
            if (s.substr(i, n) == m[0]) {
                out += m[1];
                i += n;
                done = true;
                break;
            }
        }
        if (!done) {
            // An unlisted character gives one question mark, however many bytes it has: the loop
            // skips the continuation bytes, which have the form 10xxxxxx.
            out += '?';
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

inline const std::vector<Party> &Parties()
{
    // Built on the first call and shared afterwards, so references to its parties stay valid for
    // the rest of the run.
    static const std::vector<Party> pool = [] {
        const std::vector<std::string> first = {
            "José",  "Zoë",    "Jürgen", "Françoise", "Søren", "Łukasz", "Ana",   "Noël",
            "Inês",  "Björn",  "Chloé",  "Daan",      "Emma",  "Henk",   "Özlem", "Åsa",
            "Renée", "Mårten", "Sanne",  "Thijs",     "Anouk", "Joël",   "Kerem", "Sophie"};
        const std::vector<std::string> last = {
            "Müller",   "van der Meer", "Dubois",  "Jørgensen", "Nowak",    "Núñez",
            "de Vries", "Çelik",        "Bakker",  "Weiß",      "Smit",     "Kovačević",
            "Janssen",  "Håkansson",    "Brouwer", "Öztürk",    "van Dijk", "Lefèvre",
            "Visser",   "Mulder",       "Żak",     "de Groot",  "Schäfer",  "Hendriks"};
        const std::vector<std::string> firms = {"Albert Heijn B.V.",
                                                "Café De Kroon",
                                                "Bäckerei Schön GmbH",
                                                "Gemeente Utrecht",
                                                "Société Générale Lease",
                                                "Eneco Zakelijk B.V.",
                                                "Zürich Verzekeringen N.V.",
                                                "Boulangerie Crème Brûlée",
                                                "Hôtel Métropole",
                                                "Stichting Ærø Fonds",
                                                "KPN B.V.",
                                                "Belastingdienst",
                                                "Janssen & Zn. Installatie",
                                                "Brasserie L'Écluse",
                                                "Vitens N.V.",
                                                "Smørrebrød Deli",
                                                "Coöperatie De Eendracht U.A.",
                                                "Garage Müller & Co",
                                                "Ziggo Services B.V.",
                                                "Drukkerij Çetin",
                                                "Bol.com B.V.",
                                                "Technische Unie B.V.",
                                                "Fysiotherapie Noël",
                                                "Bloemenhandel Ørsted"};
        const std::vector<std::string> streets = {
            "Kerkstraat",   "Dorpsstraat", "Stationsweg",   "Molenweg",    "Brinkstraat",
            "Rue de l'Été", "Hauptstraße", "Nieuwe Gracht", "Çarşı Sokak", "Prinsengracht"};
        const std::vector<std::string> towns = {"1012 AB Amsterdam",
                                                "3511 LX Utrecht",
                                                "2511 CV Den Haag",
                                                "3011 AD Rotterdam",
                                                "5211 HX 's-Hertogenbosch",
                                                "8001 Zürich",
                                                "50667 Köln",
                                                "4000 Liège",
                                                "9711 LM Groningen",
                                                "6211 CK Maastricht"};
        Rng r(20240101);
        std::vector<Party> v;
        // Every third party is a company: 333 of the 997. The lists allow 576 names of persons and
        // 144 of companies, so names recur and do not identify a party.
        for (int i = 0; i < 997; ++i) {
            Party p;
            p.company = i % 3 == 0;
            p.name = p.company ? firms[r.Below(firms.size())]
                               : first[r.Below(first.size())] + " " + last[r.Below(last.size())];
            static const char *cities[] = {"Amsterdam", "Utrecht", "Zürich", "Liège", "Köln"};
            // Only companies reach the Chance call, so persons use fewer draws. The city must be
            // added before the name is folded, or ascii would lack it.
            if (p.company && r.Chance(40))
                p.name += std::string(" ") + cities[r.Below(5)];
            p.ascii = FoldAscii(p.name);
            const Bank &b = Banks()[r.Below(Banks().size())];
            // Accounts run from 100,000,000 to 8,999,999,999; DutchIban pads the shorter ones with
            // a zero.
            p.iban = DutchIban(b.code, 100000000ull + r.Below(8900000000ull));
            p.bic = b.bic;
            p.street = streets[r.Below(streets.size())] + " " + std::to_string(1 + r.Below(240));
            p.town = towns[r.Below(towns.size())];
            // Derived from the town drawn above, so a new foreign town needs a case here or it
            // counts as Dutch.
            p.country = p.town.find("Zürich") != std::string::npos  ? "CH"
                        : p.town.find("Köln") != std::string::npos  ? "DE"
                        : p.town.find("Liège") != std::string::npos ? "BE"
                                                                    : "NL";
            v.push_back(std::move(p));
        }
        return v;
    }();
    return pool;
}

// A remittance text such as a user sees on a statement.
inline std::string Remittance(Rng &r, const Party &p, uint64_t serial, const Date &d)
{
    // Uses one draw per text; the other variation comes from serial, cut by a modulo to the digits
    // its field has room for. Serial 25 in case 3 gives instalment 1 + 25 % 12 = 2. Several texts
    // hold p.name unfolded, so they can contain accents and "&".
    switch (r.Below(7)) {
    case 0:
        return "Factuur " + std::to_string(d.y) + "-" + Pad(serial % 1000000, 6);
    case 1:
        return "Huur " + Pad(d.m, 2) + "-" + std::to_string(d.y) + " " + p.street;
    case 2:
        return "Bestelling " + Pad(serial * 7 % 100000000, 8) + " " + p.name;
    case 3:
        return "Termijn " + std::to_string(1 + serial % 12) + " van 12, klantnr " +
               Pad(serial % 99991, 5);
    case 4:
        return "Salaris " + Pad(d.m, 2) + "/" + std::to_string(d.y) + " " + p.name;
    case 5:
        return "Terugbetaling voorschot " + p.name + " dossier " + Pad(serial % 7919, 4);
    default:
        return "Contributie " + std::to_string(d.y) + " lidnr " + Pad(serial % 31337, 5) +
               " - bedankt!";
    }
}

// Signed amount in cents; mostly small, a few large.
inline int64_t Amount(Rng &r)
{
    // The first draw picks the range: 60 in 100 give 1.00 to 200.99, 35 give 20.00 to 2,519.99 and
    // 5 give 1,000.00 to 50,999.99. The result is always positive, so the direction has to come
    // from elsewhere, as from NextIsCredit.
    uint64_t k = r.Below(100);
    int64_t cents = k < 60   ? int64_t(100 + r.Below(20000))
                    : k < 95 ? int64_t(2000 + r.Below(250000))
                             : int64_t(100000 + r.Below(5000000));
    return cents;
}

// Whether the next entry is a credit: more often while the account is overdrawn,
// so balances wander around a positive level as a business account's do.
inline bool NextIsCredit(Rng &r, int64_t balance)
{
    // The limit is 1,000.00, so a small positive balance already raises the chance of a credit
    // from 42 to 65 in 100.
    return r.Chance(balance < 100000 ? 65 : 42);
}

// "1234.56" (dot) or "1234,56" (comma), absolute value.
inline std::string Money(int64_t cents, char sep = '.')
{
    // The sign is dropped, so the caller has to express it: both 5 and -5 give "0.05".
    uint64_t a = cents < 0 ? uint64_t(-cents) : uint64_t(cents);
    return std::to_string(a / 100) + sep + Pad(a % 100, 2);
}

// The first n characters (code points) of a UTF-8 text.
inline std::string Utf8Prefix(std::string_view s, size_t n)
{
    size_t i = 0;
    for (size_t count = 0; i < s.size() && count < n; ++count) {
        // Takes a lead byte and then its continuation bytes, so a character is never cut in half:
        // three characters of "Zoë" are four bytes. A text shorter than n comes back whole.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(s.substr(0, i));
}

// A double quote passes unchanged, so the result suits element text and attribute values in single
// quotes. Text that is already escaped gets escaped again.
inline std::string XmlEscape(std::string_view s)
{
    std::string o;
    o.reserve(s.size() + 8);
    for (char c : s)
        switch (c) {
        case '&':
            o += "&amp;";
            break;
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '\'':
            o += "&apos;";
            break;
        default:
            o += c;
        }
    return o;
}

// Buffered output that exits with a message on any write failure.
class Out
{
  public:
    explicit Out(const std::string &path) : path_(path)
    {
        // Binary mode keeps line ends as they are given, and an existing file is emptied.
        f_ = std::fopen(path.c_str(), "wb");
        if (!f_) {
            std::perror(path.c_str());
            std::exit(2);
        }
        buf_.reserve(1 << 20);
    }
    ~Out() { Close(); }
    Out &operator<<(std::string_view s)
    {
        buf_.append(s);
        // Checked after the append, so a long piece may take the buffer past 1 MiB; it is then
        // written in one go.
        if (buf_.size() >= (1 << 20))
            flush();
        return *this;
    }
    Out &operator<<(uint64_t v) { return *this << std::string_view(std::to_string(v)); }
    void Close()
    {
        // A null f_ marks a closed file, so the destructor does nothing after an explicit Close.
        // Nothing may be written to the object after that.
        if (!f_)
            return;
        flush();
        // The C library buffers as well, so a full disk may show only here.
        if (std::fclose(f_) != 0) {
            std::perror(path_.c_str());
            std::exit(2);
        }
        f_ = nullptr;
    }
    // Counts the bytes still in the buffer too, so it gives the position of the next byte in the
    // file.
    uint64_t Written() const { return written_ + buf_.size(); }

  private:
    void flush()
    {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
            std::perror(path_.c_str());
            std::exit(2);
        }
        // Added before the buffer is cleared, so Written gives the same number before and after a
        // flush.
        written_ += buf_.size();
        buf_.clear();
    }
    std::string path_;
    FILE *f_ = nullptr;
    std::string buf_;
    uint64_t written_ = 0;
};

struct Options
{
    uint64_t entries = 0;
    std::string out;
    int accounts = 3;
    uint64_t seed = 1;
    std::string dialect;
};

// GEN [--accounts K] [--seed S] [--dialect D] N OUTFILE
inline Options ParseArgs(int argc, char **argv, const char *usage)
{
    Options o;
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop's own index, so the value of an option is not taken for a positional
        // argument as well.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s\n", usage);
                std::exit(1);
            }
            return argv[++i];
        };
        // Text that is not a number becomes 0, which the check after the loop rejects for accounts
        // but which is accepted as a seed.
        if (a == "--accounts")
            o.accounts = std::atoi(value().c_str());
        else if (a == "--seed")
            o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--dialect")
            o.dialect = value();
        else if (a == "-h" || a == "--help") {
            std::printf("%s\n", usage);
            std::exit(0);
        } else
            pos.push_back(a);
    }
    // An unknown option ends up in pos, so next to N and OUTFILE it makes three and leads to the
    // usage text. Exit code 1 means wrong usage; Out uses 2 for file errors.
    if (pos.size() != 2 || o.accounts < 1) {
        std::fprintf(stderr, "%s\n", usage);
        std::exit(1);
    }
    o.entries = std::strtoull(pos[0].c_str(), nullptr, 10);
    o.out = pos[1];
    return o;
}

// The account holders whose statements a generator writes.
struct Account
{
    std::string iban;
    std::string bic;
    std::string owner;
    int64_t balance = 0; // cents, signed
    uint64_t statement = 0;
};

inline std::vector<Account> MakeAccounts(int n, const char *bank, const char *bic, bool belgian)
{
    static const char *owners[] = {"Saldivo Testbedrijf B.V.", "Bakkerij Müller & Zonen",
                                   "Stichting Ærø Fonds", "Café De Kroon V.O.F.",
                                   "Hôtel Métropole B.V."};
    std::vector<Account> v;
    for (int i = 0; i < n; ++i) {
        Account a;
        // Fixed steps give each account its own number whatever the seed: 123456789, then
        // 124456792 for Dutch ones. The bank argument is not used for Belgian accounts.
        a.iban = belgian ? BelgianIban(1234567ull + uint64_t(i) * 7919ull)
                         : DutchIban(bank, 123456789ull + uint64_t(i) * 1000003ull);
        a.bic = bic;
        a.owner = owners[i % 5];
        // Opening balances are 2,500.00, 12,500.00, 22,500.00 and so on.
        a.balance = 250000 + int64_t(i) * 1000000;
        v.push_back(a);
    }
    return v;
}

// How many entries the next statement holds: 20 to 79, capped by what is left.
inline uint64_t StatementSize(Rng &r, uint64_t left)
{
    // Draws even when nothing is left, and then returns 0. The last statement may be shorter than
    // 20: with 35 left, a draw of 50 gives 35.
    uint64_t k = 20 + r.Below(60);
    return k < left ? k : left;
}

} // namespace gen
