#pragma once
// The work of one import or export job as the job state describes it. The job
// window runs it on its worker thread; tests run it directly.
//
// Import: the files are put in name order (ignoring case), each file's type
// is detected, a new statement database is made beside data.sqlite before the
// first recognised file, the reader for the type runs, the per-file key
// FILEnnn is written, and after the loop the summary keys. The first
// unrecognised file ends the loop. The new database replaces data.sqlite only
// when the import ran to its end with rows; otherwise the old one stays.
// Export: the writer named by the export code runs.
//
// Every job, import or export, holds one camt.053 document-tree writer from
// its start to its end and never asks it to build.
//
// Run() never throws: a failure of a reader, writer or the detection ends the
// job with its message in sERROR; a cancel (CAMTMT940::Checkpoint) ends it
// after rolling back and closing the reader's connection.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bankjob/ImportReport.h"
#include "platform/files.h"
#include "writers/ExportNotes.h"

class CAMTMT940class;
class CAMTWRITER;

class BankJob
{
  public:
    // switchTimerOn is called where the job window's timer must start ticking.
    explicit BankJob(std::function<void()> switchTimerOn = {})
        : switchTimerOn_(std::move(switchTimerOn))
    {}
    virtual ~BankJob() = default;

    void Run();
    bool Cancelled() const { return cancelled_; }
    // What the import did with its files, for the summary at its end.
    const ImportReport &Report() const { return report_; }
    // After an export that succeeded: the warning that names each statement
    // whose opening plus entries is not its closing, and what the export left
    // out or wrote with a word of warning; empty when there is nothing to say.
    const std::string &ExportWarning() const { return exportWarning_; }
    // That warning for these statements, in the interface language.
    static std::string UnbalancedText(const std::vector<writers::UnbalancedStatement> &statements);
    // The whole warning: those statements, then what ExportNotes noted
    // (left out, long accounts, cut texts), each list under its heading.
    static std::string WarningText(const std::vector<writers::UnbalancedStatement> &unbalanced);

    // Exchange sort by name ignoring case; equal names keep their order.
    static void SortByName(std::vector<platform::FolderItem> &files);
    // "FILE" and the index with at least three digits: FILE000, FILE1000.
    static std::string FileKey(int64_t index);
    // Where an import builds the new statement database (beside data.sqlite).
    static platform::FolderItem BuildFile();
    // How far an import is, in per cent of the bytes of all its files, from
    // the job state: the files read before the current one, and of the
    // current one the part its reader has published (bytes read, or else
    // entries of the entries it announced). Below 0 outside an import.
    static double ImportPercent();

  protected:
    // The job's document-tree writer.
    virtual std::unique_ptr<CAMTWRITER> makeTreeWriter() const;

  private:
    void import(CAMTMT940class &statement);
    void writeSummary(int64_t filesRead);
    // Renames the new database over data.sqlite when it holds rows; false
    // (with the reason in sERROR) when that fails.
    bool install();
    void discardBuild();
    void exportFile(CAMTMT940class &statement);
    void timerOn();

    std::function<void()> switchTimerOn_;
    bool cancelled_ = false;
    ImportReport report_;
    std::string exportWarning_;
    bool building_ = false; // BuildFile() belongs to this job and is not installed yet
    // FILEnnn of each file read, stored with the summary keys.
    std::vector<std::pair<std::string, std::string>> fileKeys_;
};
