/*
 * Decides whether an outside SQLite file holds just the program's statement tables with plain
 * indexes, and copies the rows of such a file into a fresh database. Check parses the text of the
 * schema rows, compares the tables with the program's own, has SQLite describe the same tables,
 * and then tests integrity and value lengths. CopyRows attaches the source read-only and creates
 * its tables from the program's statements, so the source's schema text is not run. It does not
 * repeat those tests, so Check must have passed on the same, unchanged file. Both take an optional
 * stop callback.
 */
#include "statements/ForeignDatabase.h"

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "statements/StatementSchema.h"

#include <fstream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace ForeignDatabase {

namespace {

// --- the schema text ---------------------------------------------------------
// A schema row is taken only when its text is a plain CREATE TABLE (column
// names and type names, nothing else) or a plain CREATE INDEX (column names,
// ASC or DESC). SQLite's own reading of the same text is compared afterwards,
// so what this reader does not understand is refused, never guessed at.

struct Token
{
    // The kind counts as well as the text: PRIMARY as a Word is reserved, while "PRIMARY" as
    // Quoted may be a name.
    enum Kind { Word, Quoted, Number, Punct, End };
    Kind kind = End;
    std::string text; // Quoted: without the quotes
};

// The list closes with an End token, so the parser can look at the current token without a bounds
// test. For example, amt DECIMAL(10,2) gives two Words, "(", Number 10, ",", Number 2, ")" and
// End. An unclosed quote or a character outside the plain forms gives nullopt.
std::optional<std::vector<Token>> tokenize(std::string_view sql)
{
    std::vector<Token> out;
    size_t i = 0;
    // ASCII ranges written out, so the locale has no say. A byte of an accented letter outside
    // quotes matches no branch below and the text is refused. A digit or $ may continue a word but
    // not start one.
    auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    };
    while (i < sql.size()) {
        char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            size_t b = i;
            while (i < sql.size() && isWordChar(sql[i]))
                ++i;
            out.push_back({Token::Word, std::string(sql.substr(b, i - b))});
        } else if (c >= '0' && c <= '9') {
            // Digits alone: 1.5 is refused at its point and -1 at its minus sign.
            size_t b = i;
            while (i < sql.size() && sql[i] >= '0' && sql[i] <= '9')
                ++i;
            out.push_back({Token::Number, std::string(sql.substr(b, i - b))});
        } else if (c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            std::string text;
            ++i;
            for (;;) {
                if (i >= sql.size())
                    return std::nullopt;
                if (sql[i] == close) {
                    // A doubled quote stands for one quote inside the name: "a""b" yields a"b.
                    // Brackets have no such escape, so the first ] ends the name.
                    if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.push_back({Token::Quoted, text});
        } else if (c == '(' || c == ')' || c == ',' || c == ';') {
            out.push_back({Token::Punct, std::string(1, c)});
            ++i;
        } else {
            // Comments, string literals, operators: not in a plain schema.
            return std::nullopt;
        }
    }
    out.push_back({Token::End, {}});
    return out;
}

// Reads tokens from left to right. The word, punct and identifier methods move on just when they
// accept the current token, so after a false the caller can try something else at the same place.
// No method steps past End, which keeps t_[i_] within the list; the vector given must therefore
// end with it.
class Parser
{
  public:
    explicit Parser(std::vector<Token> t) : t_(std::move(t)) {}
    // Matches bare words, not quoted ones, so a table named "ON" is not taken for the keyword.
    bool word(std::string_view w)
    {
        if (t_[i_].kind == Token::Word && platform::EqualsCI(t_[i_].text, w)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool punct(char c)
    {
        if (t_[i_].kind == Token::Punct && t_[i_].text[0] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // A reserved word is accepted as a name when quoted; an empty quoted name is refused, as it
    // could not be told from a missing one.
    std::optional<std::string> identifier()
    {
        const Token &t = t_[i_];
        if ((t.kind == Token::Word && !reserved(t.text)) ||
            (t.kind == Token::Quoted && !t.text.empty())) {
            ++i_;
            return t.text;
        }
        return std::nullopt;
    }
    // A type name's words, and its "(n)" or "(n, m)", without blanks.
    std::string typeName()
    {
        // The words are joined, so UNSIGNED BIG INT becomes UNSIGNEDBIGINT and DECIMAL(10, 2)
        // becomes DECIMAL(10,2); upperNoBlanks brings SQLite's version to the same form. A column
        // without a type gives empty text.
        std::string type;
        while (t_[i_].kind == Token::Word && !reserved(t_[i_].text))
            type += t_[i_++].text;
        if (!type.empty() && t_[i_].kind == Token::Punct && t_[i_].text == "(") {
            // When the brackets hold no number, as in VARCHAR(x), the position goes back to "(".
            // The caller wants a comma or ")" there, so the statement is refused.
            size_t save = i_++;
            std::string args = "(";
            if (t_[i_].kind == Token::Number) {
                args += t_[i_++].text;
                if (punct(',') && t_[i_].kind == Token::Number)
                    args += "," + t_[i_++].text;
            }
            if (args != "(" && punct(')'))
                type += args + ")";
            else
                i_ = save;
        }
        return type;
    }
    // True when the clause is absent or complete. An IF without NOT EXISTS gives false with IF
    // already consumed, so the caller must give up then.
    bool ifNotExists() { return !word("IF") || (word("NOT") && word("EXISTS")); }
    // Allows one closing semicolon. Anything else that follows, such as WITHOUT ROWID, makes this
    // false.
    bool atEnd()
    {
        punct(';');
        return t_[i_].kind == Token::End;
    }

  private:
    // Words that start a constraint or a clause: never a name or a type here.
    static bool reserved(std::string_view w)
    {
        // These words also end a type name. In id INTEGER PRIMARY KEY the type stops at INTEGER,
        // and PRIMARY is then neither a comma nor a bracket, so the table is refused. Taking a
        // word off this list would let it pass as part of a type.
        static const char *const words[] = {
            "CONSTRAINT", "PRIMARY",    "NOT",           "NULL",  "UNIQUE", "CHECK",   "DEFAULT",
            "COLLATE",    "REFERENCES", "GENERATED",     "AS",    "ON",     "WITHOUT", "STRICT",
            "KEY",        "FOREIGN",    "AUTOINCREMENT", "ASC",   "DESC",   "WHERE",   "USING",
            "VIRTUAL",    "TABLE",      "INDEX",         "CREATE"};
        for (const char *r : words)
            if (platform::EqualsCI(w, r))
                return true;
        return false;
    }
    std::vector<Token> t_;
    size_t i_ = 0;
};

struct Column
{
    std::string name, type;
};
struct Table
{
    std::string name;
    std::vector<Column> columns;
};
struct Index
{
    std::string name, table;
    std::vector<std::string> columns;
};

// Refuses by not recognising: TEMP and VIRTUAL stand where TABLE must, a schema prefix fails at
// its dot, and a constraint or default fails where a comma or ")" is due.
std::optional<Table> parseCreateTable(std::string_view sql)
{
    auto tokens = tokenize(sql);
    if (!tokens)
        return std::nullopt;
    Parser p(std::move(*tokens));
    Table t;
    if (!p.word("CREATE") || !p.word("TABLE") || !p.ifNotExists())
        return std::nullopt;
    auto name = p.identifier();
    if (!name || !p.punct('('))
        return std::nullopt;
    t.name = *name;
    // At least one column is needed, and a trailing comma fails because ")" is not an identifier.
    do {
        auto col = p.identifier();
        if (!col)
            return std::nullopt;
        t.columns.push_back({*col, p.typeName()});
    } while (p.punct(','));
    if (!p.punct(')') || !p.atEnd())
        return std::nullopt;
    return t;
}

// UNIQUE and the sort direction are accepted but not kept, since the checks need just the names
// and CopyRows makes no indexes. An expression such as lower(x) fails at its inner bracket, and a
// partial index at WHERE.
std::optional<Index> parseCreateIndex(std::string_view sql)
{
    auto tokens = tokenize(sql);
    if (!tokens)
        return std::nullopt;
    Parser p(std::move(*tokens));
    Index ix;
    if (!p.word("CREATE"))
        return std::nullopt;
    p.word("UNIQUE");
    if (!p.word("INDEX") || !p.ifNotExists())
        return std::nullopt;
    auto name = p.identifier();
    if (!name || !p.word("ON"))
        return std::nullopt;
    auto table = p.identifier();
    if (!table || !p.punct('('))
        return std::nullopt;
    ix.name = *name;
    ix.table = *table;
    do {
        auto col = p.identifier();
        if (!col)
            return std::nullopt;
        if (!p.word("ASC"))
            p.word("DESC");
        ix.columns.push_back(*col);
    } while (p.punct(','));
    if (!p.punct(')') || !p.atEnd())
        return std::nullopt;
    return ix;
}

// --- the program's own tables ------------------------------------------------

struct OwnTable
{
    Table table;
    std::vector<std::string> required; // what every version of the program wrote
};

// Built once, by the same parser, from the statements that create the program's tables, so a
// changed schema needs no second list here. Those statements must stay in the plain form:
// parseCreateTable's result is dereferenced without a test. The list does not change afterwards,
// so pointers into it stay valid and Check uses them to identify tables.
const std::vector<OwnTable> &ownTables()
{
    static const std::vector<OwnTable> tables = [] {
        std::vector<OwnTable> out;
        for (std::string_view sql : {StatementSchema::kCreateGeneriek,
                                     std::string_view(StatementSchema::CreateTransactions()),
                                     std::string_view(StatementSchema::CreateBalansen())}) {
            OwnTable own{*parseCreateTable(sql), {}};
            for (const Column &c : own.table.columns) {
                // A later column of Transactions is known but not required, so a file from before
                // it was added still passes. In the other two tables every column is required.
                bool later = false;
                if (platform::EqualsCI(own.table.name, "Transactions"))
                    for (const auto &l : StatementSchema::kLaterColumns)
                        later = later || platform::EqualsCI(c.name, l.name);
                if (!later)
                    own.required.push_back(c.name);
            }
            out.push_back(std::move(own));
        }
        return out;
    }();
    return tables;
}

const OwnTable *ownTable(std::string_view name)
{
    for (const OwnTable &t : ownTables())
        if (platform::EqualsCI(t.table.name, name))
            return &t;
    return nullptr;
}

// The pointer leads into cols and holds as long as that vector is not changed.
const Column *findColumn(const std::vector<Column> &cols, std::string_view name)
{
    for (const Column &c : cols)
        if (platform::EqualsCI(c.name, name))
            return &c;
    return nullptr;
}

// Subtracting 32 turns an ASCII small letter into its capital: 'a' is 97 and 'A' is 65. With the
// blanks gone, decimal(10, 2) and DECIMAL(10,2) compare equal.
std::string upperNoBlanks(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return out;
}

// The file's table against the program's: its columns are the program's
// (each once, at least the required ones), and SQLite reads its text as the
// parser did: same names and types, no constraint, default, key or hidden
// (generated) column.
bool checkColumns(platform::Database &db, const Table &t, const OwnTable &own, std::string *why)
{
    // Names already met are compared without regard to case, as SQLite does, so Datum and DATUM
    // count as the same column.
    std::vector<std::string> seen;
    for (const Column &c : t.columns) {
        if (!findColumn(own.table.columns, c.name)) {
            *why = "table " + own.table.name + " has a column that is not the program's";
            return false;
        }
        for (const auto &s : seen)
            if (platform::EqualsCI(s, c.name)) {
                *why = "table " + own.table.name + " has a column twice";
                return false;
            }
        seen.push_back(c.name);
    }
    for (const std::string &r : own.required)
        if (!findColumn(t.columns, r)) {
            *why = "table " + own.table.name + " lacks column " + r;
            return false;
        }
    // Unlike table_info, table_xinfo also lists hidden and generated columns, so one that the
    // parser did not see shows up in the count or in the hidden field.
    platform::RecordSet info =
        db.Select("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM "
                  "pragma_table_xinfo(?)",
                  {t.name});
    if (db.Error() || info.RecordCount() != t.columns.size()) {
        *why = "table " + own.table.name + " does not read as written";
        return false;
    }
    // SQLite lists the columns in the order of declaration and the counts are equal by now, so
    // both lists can be walked side by side. The name must match to the letter, since both
    // readings come from one text. The tests for not null, default and key repeat what the parser
    // refuses, to catch a text the two understand differently.
    for (const Column &c : t.columns) {
        if (info.Field("name") != c.name ||
            upperNoBlanks(info.Field("type")) != upperNoBlanks(c.type) ||
            info.Field("notnull") != "0" || !info.IsNull("dflt_value") || info.Field("pk") != "0" ||
            info.Field("hidden") != "0") {
            *why = "table " + own.table.name + " does not read as written";
            return false;
        }
        info.MoveNext();
    }
    return true;
}

static_assert(StatementSchema::kTransactionsCount <= platform::kWidestOutsideRow &&
                  StatementSchema::kBalansen.size() <= platform::kWidestOutsideRow,
              "a guarded connection takes a row of the longest values in every column");

} // namespace

// Goes from the schema to the data, since the later queries are built from tables and columns that
// the earlier steps have accepted. The first failure ends it.
bool Check(const fs::path &file, std::string *reason, const std::function<bool()> &stop)
{
    std::string why;
    // The caller may pass null for reason; on success the text is left as it was.
    auto fail = [&](const std::string &w) {
        if (reason)
            *reason = w;
        return false;
    };
    platform::Database db(file);
    if (!db.ConnectUntrusted())
        return fail("not an SQLite database: " + db.ErrorMessage());
    // SQLite calls the handler while a statement runs, so a stop breaks off even one long query.
    // The broken query looks like any other error and gives false with an ordinary reason; the
    // caller must ask stop itself to tell the two apart.
    if (stop)
        db.SetProgressHandler(1000, stop);

    // sqlite_master has a row for each table, index, view and trigger, so this one pass sees the
    // whole schema.
    platform::RecordSet rows = db.Select("SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (db.Error())
        return fail("the schema cannot be read: " + db.ErrorMessage());
    std::vector<std::pair<const OwnTable *, Table>> tables;
    std::vector<Index> indexes;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        const std::string type = rows.Field("type"), name = rows.Field("name"),
                          tblName = rows.Field("tbl_name"), sql = rows.Field("sql");
        if (type == "table") {
            // A table of another name is refused before its text is parsed. For the rest, the name
            // in the text must agree with the name columns of the row, because the parsed text is
            // what the later checks go by.
            const OwnTable *own = ownTable(name);
            auto t = own && !rows.IsNull("sql") ? parseCreateTable(sql) : std::nullopt;
            if (!own || !t || !platform::EqualsCI(t->name, name) ||
                !platform::EqualsCI(tblName, name))
                return fail("the schema holds something other than the statement tables");
            for (const auto &have : tables)
                if (have.first == own)
                    return fail("table " + own->table.name + " is in the schema twice");
            tables.emplace_back(own, std::move(*t));
        } else if (type == "index") {
            // SQLite stores no text for the indexes it makes itself for UNIQUE or PRIMARY KEY. The
            // accepted tables have neither, so a null here is refused.
            auto ix = rows.IsNull("sql") ? std::nullopt : parseCreateIndex(sql);
            if (!ix || !platform::EqualsCI(ix->name, name) ||
                !platform::EqualsCI(ix->table, tblName) || !ownTable(ix->table))
                return fail(
                    "the schema holds an index that is not a plain one on a statement table");
            indexes.push_back(std::move(*ix));
        } else {
            // Views and triggers end here.
            return fail("the schema holds something other than the statement tables");
        }
    }
    // Each of the program's tables must be there, even if empty. Comparing addresses is enough, as
    // the pointers lead into the same static list.
    for (const OwnTable &own : ownTables()) {
        bool found = false;
        for (const auto &have : tables)
            found = found || have.first == &own;
        if (!found)
            return fail("table " + own.table.name + " is missing");
    }
    for (auto &[own, t] : tables)
        if (!checkColumns(db, t, *own, &why))
            return fail(why);
    // Done after the schema loop, so an index row may come before the row of its table.
    for (const Index &ix : indexes) {
        const Table *on = nullptr;
        for (const auto &have : tables)
            if (platform::EqualsCI(have.second.name, ix.table))
                on = &have.second;
        for (const std::string &c : ix.columns)
            if (!on || !findColumn(on->columns, c))
                return fail("index " + ix.name + " names a column its table does not have");
    }
    // integrity_check answers with the single row "ok" for a sound file and otherwise with a row
    // per problem, hence the tests on both the count and the text.
    platform::RecordSet check = db.Select("PRAGMA integrity_check");
    if (db.Error() || check.RecordCount() != 1 || check.IdxField(1) != "ok")
        return fail("the database is damaged");
    // The connection takes a whole row of the longest values; one value
    // longer than the readers keep is refused here (octet_length reads the
    // length alone, not the value).
    for (const auto &[own, t] : tables) {
        // For columns a and b this builds octet_length("a") > ?1 OR octet_length("b") > ?1, where
        // the one bound limit serves both. The length of a NULL is NULL, which is not greater, so
        // empty fields pass.
        std::string where;
        for (const Column &c : t.columns)
            where += (where.empty() ? "" : " OR ") + std::string("octet_length(") +
                     platform::QuoteIdentifier(c.name) + ") > ?1";
        // LIMIT 1 ends the scan at the first value that is too long; a table without one is read
        // to its end.
        platform::RecordSet longer = db.Select(
            "SELECT 1 FROM " + platform::QuoteIdentifier(t.name) + " WHERE " + where + " LIMIT 1",
            {int64_t(platform::kLongestOutsideValue)});
        if (db.Error())
            return fail("table " + own->table.name + " cannot be read: " + db.ErrorMessage());
        if (!longer.AtEnd())
            return fail("table " + own->table.name + " holds a value longer than " +
                        std::to_string(platform::kLongestOutsideValue >> 20) + " MB");
    }
    return true;
}

// The target must not hold the statement tables yet, or CREATE TABLE fails. After a false the
// target file may still be there, and removing it is up to the caller.
bool CopyRows(const fs::path &source, const fs::path &target, std::string *reason,
              const std::function<bool()> &stop)
{
    auto fail = [&](const std::string &w) {
        if (reason)
            *reason = w;
        return false;
    };
    // SQLite takes a file of zero bytes as an empty database, so a missing target is first made as
    // one.
    std::error_code ec;
    if (!fs::exists(target, ec))
        std::ofstream(target, std::ios::binary).flush();
    platform::Database db(target);
    if (!db.ConnectGuarded())
        return fail(db.ErrorMessage());
    if (stop)
        db.SetProgressHandler(1000, stop);
    // The copy gets the program's pages, whatever the pages of the source.
    if (!db.Execute("PRAGMA main.page_size = " + std::to_string(StatementSchema::kPageSize)))
        return fail(db.ErrorMessage());
    // The source is opened read-only under the name old. Its path is a bound value, so a quote in
    // it needs no escaping.
    if (!db.Execute("ATTACH DATABASE ? AS old", {platform::FileUri(source, "mode=ro")}))
        return fail("cannot read the file: " + db.ErrorMessage());
    // One transaction around the three tables: a failure or stop in the last leaves none of them
    // committed.
    if (!db.Begin())
        return fail(db.ErrorMessage());
    for (const OwnTable &own : ownTables()) {
        // The last branch stands for Balansen without testing for it, so a table added to
        // ownTables() needs a branch of its own here.
        std::string create =
            own.table.name == "Transactions"
                ? StatementSchema::CreateTransactions()
                : std::string(own.table.name == "Generiek" ? StatementSchema::kCreateGeneriek
                                                           : StatementSchema::CreateBalansen());
        if (!db.Execute(create))
            return fail(db.ErrorMessage());
        // The names are the program's own spelling of the columns the file has.
        std::string cols;
        // Asks which columns the source has, as a file may lack the later ones. Those are left out
        // of the insert and are NULL in the copied rows.
        platform::RecordSet info =
            db.Select("SELECT name FROM pragma_table_info(?, 'old')", {own.table.name});
        for (; !info.AtEnd(); info.MoveNext()) {
            const Column *c = findColumn(own.table.columns, info.Field("name"));
            if (!c)
                return fail("table " + own.table.name + " changed since it was checked");
            cols += (cols.empty() ? "" : ", ") + platform::QuoteIdentifier(c->name);
        }
        // No columns means that the query failed or the table is gone; an insert with an empty
        // list would not be valid SQL.
        if (cols.empty())
            return fail("table " + own.table.name + " cannot be read");
        // SQLite also matches quoted names without regard to case, so this finds a source table
        // spelled "transactions".
        const std::string table = platform::QuoteIdentifier(own.table.name);
        std::string copy = "INSERT INTO main.";
        // The same list serves both sides, so values go by name and the column order of the source
        // does not matter: with b before a it reads (b, a) SELECT b, a.
        copy.append(table).append(" (").append(cols).append(") SELECT ").append(cols);
        copy.append(" FROM old.").append(table);
        if (!db.Execute(copy))
            return fail("cannot copy table " + own.table.name + ": " + db.ErrorMessage());
    }
    if (!db.Commit())
        return fail(db.ErrorMessage());
    // After the commit, because SQLite does not detach a database that an open transaction is
    // still using.
    if (!db.Execute("DETACH DATABASE old"))
        return fail(db.ErrorMessage());
    return true;
}

} // namespace ForeignDatabase
