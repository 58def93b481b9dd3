// One SQLite in the process: the program loads SQLCipher and neither the
// plain libsqlite3 nor QtSql, whose symbols would clash with it.
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

TEST(LinkedLibraries, OneSqliteOnlySqlCipher)
{
    QProcess ldd;
    ldd.start("ldd", {SALDIVO_BINARY_DIR "/saldivo-analyser"});
    ASSERT_TRUE(ldd.waitForFinished(120000));
    const std::string out = "\n" + ldd.readAllStandardOutput().toStdString();
    int sqlcipher = 0;
    for (size_t at = 0; (at = out.find("\n\tlibsqlcipher.so", at)) != std::string::npos; ++at)
        ++sqlcipher;
    EXPECT_EQ(sqlcipher, 1) << out;
    EXPECT_EQ(out.find("libsqlite3"), std::string::npos) << out;
    EXPECT_EQ(out.find("Qt6Sql"), std::string::npos) << out;
}
