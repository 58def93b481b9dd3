/*
 * Runs outside programs over generated spreadsheet and zip files and hands back what they print,
 * so a test can compare plain text. Run is the base: it starts a child process, drains its
 * standard output through a pipe and then collects the exit code. The cell, sheet and zip helpers
 * pass a small Python script on the command line through Run, and those returning lists split the
 * output into lines. LibreOfficeCsv differs in that it ignores the output and reads the files
 * soffice leaves in outDir. Find then picks a line out of such a list by how it begins.
 */
#include "writers/SpreadsheetTools.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

extern char **environ;

namespace sheettest {

namespace {

// With -c, Python puts the file in argv[1] and the mode in argv[2]. The backslash is escaped
// before the line breaks and tabs, or the backslashes those add would be doubled in turn. Escaping
// keeps a text with a line break on one output line. A bool counts as an int in Python, so True
// prints as 1.0 with kind n.
const char *kXlsxScript = R"(
import sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
if sys.argv[2] == 'sheets':
    print('\n'.join(wb.sheetnames)); sys.exit(0)
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            v = c.value
            if isinstance(v, datetime.datetime): k, v = 'd', v.date().isoformat()
            elif isinstance(v, (int, float)): k, v = 'n', repr(float(v))
            else: k = 's'; v = v.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')
            print('%s|%s|%s|%s|%s|%s' % (ws.title, c.coordinate, v, k, c.number_format, c.font.b))
)";

// A repeated row or cell is printed once, at its first position, but the counters move on by the
// full repeat count. An empty cell repeated 3 times at column 0 prints nothing and still puts the
// next cell at column 3.
const char *kOdsScript = R"(
import sys
from odf.opendocument import load
from odf import table, text
from odf.namespaces import OFFICENS, TABLENS
doc = load(sys.argv[1])
for t in doc.getElementsByType(table.Table):
    name = t.getAttribute('name')
    r = 0
    for row in t.getElementsByType(table.TableRow):
        rep = int(row.getAttrNS(TABLENS, 'number-rows-repeated') or 1)
        c = 0
        for cell in row.getElementsByType(table.TableCell):
            crep = int(cell.getAttrNS(TABLENS, 'number-columns-repeated') or 1)
            vt = cell.getAttrNS(OFFICENS, 'value-type')
            if vt:
                val = cell.getAttrNS(OFFICENS, 'value') or cell.getAttrNS(OFFICENS, 'date-value') or ''
                shown = ''.join(str(p) for p in cell.getElementsByType(text.P))
                print('%s|%d|%d|%s|%s|%s' % (name, r, c, vt, val, shown.replace('\n', '\\n')))
            c += crep
        r += rep
)";

// The system's Python, where the Debian modules are installed.
std::string python()
{
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

std::vector<std::string> linesOf(const std::string &s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

} // namespace

// rc becomes -1 when the program can't be started or is ended by a signal. When the pipe can't be
// made rc is left as it was, so callers set it to -1 beforehand. Standard error isn't captured.
std::string Run(const std::vector<std::string> &argv, int *rc)
{
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<char *> args;
    // The pointers go into the strings of argv, so those must stay unchanged until the spawn; the
    // null entry ends the list.
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end before reading: while it is open, read never
    // reports the end and the loop would hang.
    close(pipefd[1]);
    std::string out;
    if (err == 0) {
        char buf[65536];
        ssize_t n;
        // Reading comes before waitpid, because a child that fills the pipe blocks until someone
        // empties it and would never exit.
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
    }
    close(pipefd[0]);
    int status = -1;
    if (err == 0)
        waitpid(pid, &status, 0);
    if (rc)
        *rc = err == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

bool HaveProgram(const std::string &name)
{
    int rc = -1;
    // The shell is needed since command is built into it. The name becomes part of the script
    // text, so it must be a plain program name.
    Run({"sh", "-c", "command -v " + name + " >/dev/null"}, &rc);
    return rc == 0;
}

bool HavePythonModule(const std::string &module)
{
    int rc = -1;
    Run({python(), "-c", "import " + module}, &rc);
    return rc == 0;
}

std::vector<std::string> XlsxCells(const std::filesystem::path &file)
{
    return linesOf(Run({python(), "-c", kXlsxScript, file.string(), "cells"}));
}

std::vector<std::string> XlsxSheets(const std::filesystem::path &file)
{
    return linesOf(Run({python(), "-c", kXlsxScript, file.string(), "sheets"}));
}

std::vector<std::string> OdsCells(const std::filesystem::path &file)
{
    return linesOf(Run({python(), "-c", kOdsScript, file.string()}));
}

std::vector<std::string> ZipMembers(const std::filesystem::path &file)
{
    return linesOf(
        Run({python(), "-c",
             "import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)",
             file.string()}));
}

std::string ZipMember(const std::filesystem::path &file, const std::string &name)
{
    return Run({python(), "-c",
                "import sys, "
                "zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                file.string(), name});
}

std::vector<std::string> LibreOfficeCsv(const std::vector<std::filesystem::path> &files,
                                        const std::filesystem::path &outDir)
{
    std::filesystem::create_directories(outDir / "profile");
    std::vector<std::string> argv = {
        // LibreOffice writes the CSV in the locale it runs under: one fixed one.
        "env", "LC_ALL=C.UTF-8", "LANG=C.UTF-8", "timeout", "180", "soffice",
        "-env:UserInstallation=file://" + (outDir / "profile").string(), "--headless",
        "--convert-to",
        // UTF-8, first line 1, raw values (not as shown), no formulas.
        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false", "--outdir",
        outDir.string()};
    for (const auto &f : files)
        argv.push_back(f.string());
    int rc = -1;
    Run(argv, &rc);
    std::vector<std::string> out;
    for (const auto &f : files) {
        // The CSV is found by the stem alone, so book.xlsx is read from book.csv and the inputs of
        // one run need different stems. Each input adds one entry, keeping results in step with
        // files.
        std::ifstream in(outDir / (f.stem().string() + ".csv"), std::ios::binary);
        std::ostringstream s;
        if (in)
            s << in.rdbuf();
        out.push_back(s.str());
    }
    return out;
}

std::string Find(const std::vector<std::string> &lines, const std::string &prefix)
{
    // Searching backwards from position 0 can only match at the start of the line. End a cell
    // prefix with the bar: "S|A1" also matches "S|A10|", while "S|A1|" doesn't.
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0)
            return l;
    return {};
}

} // namespace sheettest
