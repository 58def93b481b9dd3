#pragma once
// The consumer programs of the exports, run as support/ExternalTool runs them.
#include "support/ExternalTool.h"

namespace writertest {

// The program's path on PATH; empty when it is not installed.
inline std::filesystem::path FindTool(const std::string &name)
{
    return readertest::FindProgram(name);
}
// Runs args[0] with its standard output and errors into output; its exit
// code, -1 when it did not exit normally, -2 when it was stopped after
// timeoutSeconds.
inline int RunTool(const std::vector<std::string> &args, const std::filesystem::path &output,
                   int timeoutSeconds = 300)
{
    return readertest::RunOutside(args, output, timeoutSeconds);
}

// xmllint's verdict on a camt.053 file against the schema of its layout
// (001.04 for bank 4): "" when it passes, else what xmllint said.
inline std::string CamtSchemaErrors(const std::filesystem::path &file, int64_t bank)
{
    return readertest::XmllintErrors(file,
                                     bank == 4 ? "camt.053.001.04.xsd" : "camt.053.001.02.xsd");
}

} // namespace writertest
