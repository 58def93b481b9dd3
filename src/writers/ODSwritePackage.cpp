/*
 * Builds the fixed parts of an OpenDocument package as text and puts them, with the content part,
 * into one zip archive. maakODSbestand drives it: it makes a private temporary folder for the
 * target, opens an archive there, stores mimetype, manifest, meta, styles and content in that
 * order, closes the archive and commits the result to the target. The text parts hold no state,
 * while the content part comes from datasetIN through writeContent during the store call. A failed
 * step throws, and the handler around the steps removes the folder before the exception goes on.
 */
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "platform/PrivateTempFolder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetMessages.h"
#include "zip/FileBinaryStream.h"
#include "zip/ZipArchive.h"
#include "zip/ZipFolderItem.h"

namespace {

constexpr const char *kEol = "\r\n";

// The line end goes in before a part, and only once there is text, so the result has none at its
// end: the parts a and b give a, CR LF, b.
std::string lines(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty())
            out += kEol;
        out += p;
    }
    return out;
}

// Marked noreturn because callers use a pointer right after the check that ends here.
[[noreturn]] void notSaved(const std::filesystem::path &target, const std::string &why)
{
    throw platform::IOException(SpreadsheetMessages::NotSaved(target.string() + ": " + why));
}

} // namespace

// The manifest repeats this media type for its root entry, so the two must change together.
std::string ODSwrite::ODSmaakMinetype()
{
    return "application/vnd.oasis.opendocument.spreadsheet";
}

// The long tags below are literals joined across lines on purpose.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
std::string ODSwrite::MetaXML(std::time_t when)
{
    // The year counts from 1900 and the month from 0, hence the two additions: moment 0 gives
    // 1970-01-01T00:00:00Z. gmtime_r fills the caller's own struct, so a call on another thread
    // cannot overwrite it.
    std::tm t{};
    gmtime_r(&when, &t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::string s(stamp);
    return lines(
        {kXmlDeclaration,
         "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.1\">",
         "<office:meta>", "<meta:generator>Quorvane</meta:generator>",
         "<meta:initial-creator>Quorvane</meta:initial-creator>",
         "<dc:creator>Quorvane</dc:creator>", "<meta:creation-date>" + s + "</meta:creation-date>",
         "<dc:date>" + s + "</dc:date>", "</office:meta>", "</office:document-meta>"});
}

// The clock is read here and not in MetaXML, which therefore gives the same bytes for the same
// moment.
std::string ODSwrite::ODSmaakMetaXML()
{
    return MetaXML(std::time(nullptr));
}

// The content part refers to names defined here: its cell styles build on Default and N0, and its
// table style ta1 uses the master page mp1, which takes its layout from pm1. Renaming one of them
// here alone breaks that link.
std::string ODSwrite::ODSmaakStyles()
{
    return lines({
        kXmlDeclaration,
        "<office:document-styles " + std::string(kNamespaces) + ">",
        "<office:font-face-decls>",
        "<style:font-face style:name=\"Calibri\" svg:font-family=\"Calibri\"/>",
        "</office:font-face-decls>",
        "<office:styles>",
        "<number:number-style style:name=\"N0\">",
        "<number:number number:min-integer-digits=\"1\"/>",
        "</number:number-style>",
        "<style:style style:name=\"Default\" style:family=\"table-cell\" "
        "style:data-style-name=\"N0\">",
        "<style:table-cell-properties style:vertical-align=\"automatic\" "
        "fo:background-color=\"transparent\"/>",
        "<style:text-properties fo:color=\"#000000\" style:font-name=\"Calibri\" "
        "style:font-name-asian=\"Calibri\" style:font-name-complex=\"Calibri\" "
        "fo:font-size=\"11pt\" "
        "style:font-size-asian=\"11pt\" style:font-size-complex=\"11pt\"/>",
        "</style:style>",
        "</office:styles>",
        "<office:automatic-styles>",
        "<style:page-layout style:name=\"pm1\">",
        "<style:page-layout-properties fo:margin-top=\"0.3in\" fo:margin-bottom=\"0.3in\" "
        "fo:margin-left=\"0.7in\" fo:margin-right=\"0.7in\" style:table-centering=\"none\" "
        "style:print=\"objects charts drawings\"/>",
        "<style:header-style>",
        "<style:header-footer-properties fo:min-height=\"0.45in\" fo:margin-left=\"0.7in\" "
        "fo:margin-right=\"0.7in\" fo:margin-bottom=\"0in\"/>",
        "</style:header-style>",
        "<style:footer-style>",
        "<style:header-footer-properties fo:min-height=\"0.45in\" fo:margin-left=\"0.7in\" "
        "fo:margin-right=\"0.7in\" fo:margin-top=\"0in\"/>",
        "</style:footer-style>",
        "</style:page-layout>",
        "</office:automatic-styles>",
        "<office:master-styles>",
        "<style:master-page style:name=\"mp1\" style:page-layout-name=\"pm1\">",
        "<style:header/>",
        "<style:header-left style:display=\"false\"/>",
        "<style:footer/>",
        "<style:footer-left style:display=\"false\"/>",
        "</style:master-page>",
        "</office:master-styles>",
        "</office:document-styles>",
    });
}

// The paths listed must match the names under which maakODSbestand stores the parts; a part added
// there needs an entry here too.
std::string ODSwrite::ODSmaakManifest()
{
    return lines({
        kXmlDeclaration,
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">",
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>",
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>",
        "<manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/>",
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>",
        "<manifest:file-entry manifest:full-path=\"mimetype\" manifest:media-type=\"text/plain\"/>",
        "<manifest:file-entry manifest:full-path=\"META-INF/manifest.xml\" "
        "manifest:media-type=\"text/xml\"/>",
        "</manifest:manifest>",
    });
}

// NOLINTEND(bugprone-suspicious-missing-comma)

// The package is built in a fresh archive under a temporary name beside the
// target and renamed over it only when the archive closed whole; the old
// target stays until then, and any failure removes the temporary file.
void ODSwrite::maakODSbestand()
{
    // Checked before a file or folder is made, so a call without table or target leaves nothing
    // behind.
    if (!datasetIN || fODSfileOUT.IsNil())
        throw platform::NilObjectException();
    const std::filesystem::path target = fODSfileOUT.Path();
    // The archive is opened by name, in a private folder nobody else can put a link in.
    std::unique_ptr<platform::PrivateTempFolder> folder;
    std::filesystem::path temp;
    try {
        // Create returns an open descriptor, which is closed at once because the archive opens the
        // file again by its path.
        folder = std::make_unique<platform::PrivateTempFolder>(target);
        ::close(folder->Create("package.ods"));
        temp = folder->PathOf("package.ods");
    } catch (const platform::IOException &e) {
        // This exception is built here and not through notSaved because it also passes on the
        // error number of the one caught.
        CONTENTinFILE = false;
        throw platform::IOException(
            SpreadsheetMessages::NotSaved(target.string() + ": " + e.what()), e.ErrorNumber());
    }
    auto fail = [&](const std::string &why) { notSaved(target, why); };
    try {
        // The archive, its stream and its nodes live inside this block, so on an exception they
        // are destroyed before the handler below removes the folder.
        zip::ZipArchive archive;
        std::shared_ptr<zip::BinaryStream> stream = zip::FileBinaryStream::Open(temp, true);
        if (!stream)
            notSaved(target, "Opening the archive file failed");
        if (!archive.Open(stream, true, zip::ZipArchive::EncodedAsUnicode(), false, true))
            fail(archive.ErrorMessage());
        stream.reset();
        std::shared_ptr<zip::ZipFolderItem> root = archive.Tree(false);
        if (!root)
            notSaved(target, archive.ErrorMessage());
        // Turns a null node into an exception. The message is read from parent, so pass the node
        // on which the store call was made. The node comes back so that META-INF can serve as the
        // parent of the manifest.
        auto stored = [&](const std::shared_ptr<zip::ZipFolderItem> &node,
                          const zip::ZipFolderItem &parent) {
            if (!node)
                notSaved(target, parent.LastErrorMessage());
            return node;
        };
        // Keep this call first: OpenDocument wants the mimetype entry at the start of the package
        // and uncompressed. It is also the one store call here that passes false as its last
        // argument.
        stored(root->StoreStringAsFile(ODSmaakMinetype(), "mimetype", std::nullopt, false), *root);
        auto meta = stored(root->CreateEmptyFolder("META-INF"), *root);
        stored(meta->StoreStringAsFile(ODSmaakManifest(), "manifest.xml", std::nullopt, true),
               *meta);
        stored(root->StoreStringAsFile(ODSmaakMetaXML(), "meta.xml", std::nullopt, true), *root);
        stored(root->StoreStringAsFile(ODSmaakStyles(), "styles.xml", std::nullopt, true), *root);
        // One pass: the content part goes into the deflater as it is written,
        // never whole in memory nor in a file of bank data beside the package.
        const int64_t lastIndex = cellCount() - 1;
        // The highest index is compared, not the count: with the default of 500000, a table of
        // 500001 cells still goes into one sheet and one of 500002 is split per tableRows rows. An
        // empty table gives -1 and so one sheet.
        const int64_t rowsPerTable = lastIndex > spoolAbove ? tableRows : 0;
        // The archive hands over its write function, which serves as the sink of writeContent. A
        // stop request also surfaces in this call, as JobCancelled.
        stored(root->StoreStreamAsFile(
                   [&](const zip::ZipArchiveBase::MemberWrite &write) {
                       writeContent(write, rowsPerTable);
                   },
                   "content.xml", std::nullopt, true),
               *root);
        // The node handles are dropped before the archive closes, so neither outlives it.
        root.reset();
        meta.reset();
        // This has to succeed before the commit below, or an incomplete archive could replace the
        // old target.
        if (!archive.Close())
            fail(archive.ErrorMessage());
        try {
            folder->Commit("package.ods");
        } catch (const platform::IOException &e) {
            // The new exception names the target and leaves the inner handler for the outer one,
            // which still removes the folder.
            fail(e.what());
        }
        folder->Remove();
    } catch (...) {
        // Catches everything, a cancelled job included, and passes the same exception on unchanged
        // after the cleanup.
        folder->Remove();
        CONTENTinFILE = false;
        throw;
    }
    // The content part went straight into the package, so fContentFile holds nothing for the
    // caller to use.
    CONTENTinFILE = false;
}
