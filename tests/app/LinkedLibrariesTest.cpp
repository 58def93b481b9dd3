// One SQLite in the process: the program loads SQLCipher and neither the
// plain libsqlite3 nor QtSql, whose symbols would clash with it.
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

TEST(LinkedLibraries, OneSqliteOnlySqlCipher)
{
    QProcess ldd;
    ldd.start("ldd", {SALDIVO_BINARY_DIR "/saldivo-analyser"});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const std::string out = ldd.readAllStandardOutput().toStdString();
    ASSERT_NE(out.find("libsqlcipher.so"), std::string::npos) << out;
    EXPECT_EQ(out.find("libsqlcipher.so"), out.rfind("libsqlcipher.so")) << out;
    EXPECT_EQ(out.find("libsqlite3"), std::string::npos) << out;
    EXPECT_EQ(out.find("Qt6Sql"), std::string::npos) << out;
}
