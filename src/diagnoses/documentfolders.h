#pragma once
// Where the protocol documents and the patient-information chapters are
// read from, and the links to them.
#include <QString>

namespace tavrex {

struct DocumentFolders {
    // Bases with "/" separators, e.g. "file:///opt/tavrex/pdf" or
    // "https://host/qmt_files/Extra".
    QString protocolBase;
    QString patientInfoBase;
};

// The folders as the diagnosis window decides them at creation: the setting
// (pdfDir, msdDir), else "file://" + programDir() + "pdf" ("msd") when that
// folder exists, else the path on the maker's service host.
DocumentFolders documentFolders(const QString &serviceHost);

// The link of a protocol document (relative path with either separator).
// On a local base ("file:" scheme) the document gets a PDF page in tempDir()
// named after it with ".htm" and the link is that page's path; on a web base
// the link is the document's address.
QString protocolDocumentLink(const QString &protocolBase, const QString &relativePath);

// The local PDF file a page written by protocolDocumentLink() embeds; "" for
// any other page (or when the page cannot be read).
QString pdfOfPage(const QString &pagePath);

// The local file of a patient-information chapter: base + "/" + file when the
// base is local ("file://") and file is a plain file name; "" otherwise.
QString chapterFile(const QString &patientInfoBase, const QString &file);

} // namespace tavrex
