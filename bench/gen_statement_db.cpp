// Writes a statement database as an import leaves it, for the export
// benchmarks: several accounts with a statement per day, opening and closing
// balances, batches of detail rows, markup and non-ASCII texts.
//
//   gen_statement_db ROWS DIR [--statement-rows N] [--accounts A]
//
// writes DIR/data.sqlite; the same arguments give the same file. With
// --statement-rows every statement has N rows (1,000,000 and --accounts 1:
// one statement of a million rows).
#include "StatementDbGen.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr,
                     "usage: gen_statement_db ROWS DIR [--statement-rows N] [--accounts A]\n");
        return 2;
    }
    gen::StatementDbShape shape;
    shape.rows = std::atoll(argv[1]);
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--statement-rows")
            shape.statementRows = std::atoll(argv[i + 1]);
        else if (option == "--accounts")
            shape.accounts = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "gen_statement_db: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const fs::path dir = argv[2];
    fs::create_directories(dir);
    const fs::path file = dir / "data.sqlite";
    try {
        const int64_t written = gen::WriteStatementDb(file, shape);
        std::printf("gen_statement_db: %lld rows in %s\n", static_cast<long long>(written),
                    file.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gen_statement_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
