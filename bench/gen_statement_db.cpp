// Writes a statement database as an import leaves it, for the export
// benchmarks: several accounts with a statement per day, opening and closing
// balances, batches of detail rows, markup and non-ASCII texts.
//
//   gen_statement_db ROWS DIR      (writes DIR/data.sqlite; the same ROWS give the same file)
#include "StatementDbGen.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_statement_db ROWS DIR\n");
        return 2;
    }
    gen::StatementDbShape shape;
    shape.rows = std::atoll(argv[1]);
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
