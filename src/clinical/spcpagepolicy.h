#pragma once
// What an SPC page may load. SPC markup comes from outside (the maker's
// service or a local file), so its pages run no script (the viewer's page
// has JavaScript off) and load nothing from the network: a page is one of
// the program's own files (the page written into the work folder, or a
// status page of the "html" folder), and what it loads must be a file
// directly in the folder of that page.
#include <QUrl>

namespace tavrex {

// Folders whose files the viewer shows as pages: tempDir() and
// programDir() + "html".
bool isSpcPageFolder(const QString &folder);

// True when the viewer may load url: as the page itself (mainFrame), or as
// part of the page whose address is pageUrl.
bool spcLoadAllowed(const QUrl &url, const QUrl &pageUrl, bool mainFrame);

} // namespace tavrex
