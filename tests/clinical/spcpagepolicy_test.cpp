// What an SPC page may load: its own folder's files, nothing from the
// network, no other local file.
#include "clinical/spcpagepolicy.h"
#include "core/appdirs.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

// Pages are written to tempDir(); the status page lives under the program folder's html directory;
// secret.txt lies outside both.
TEST(SpcPagePolicy, OnlyFilesOfThePageFolder)
{
    QTemporaryDir program;
    setProgramDir(program.path() + "/");
    test::writeFile(program.path() + "/html/waitSPC.htm", "<p>wait</p>");
    test::writeFile(program.path() + "/secret.txt", "x");
    test::writeFile(tempDir() + "lastSPC.htm", "<p>spc</p>");
    test::writeFile(tempDir() + "picture.png", "png");
    test::writeFile(tempDir() + "Sub/deeper.png", "png");
    // A link with a .png name in the page folder points at secret.txt outside it.
    QFile::link(program.path() + "/secret.txt", tempDir() + "link.png");

    const QUrl page = QUrl::fromLocalFile(tempDir() + "lastSPC.htm");
    const QUrl status = QUrl::fromLocalFile(program.path() + "/html/waitSPC.htm");
    // In these calls, with no referring page and the flag true, only the SPC page, the status page
    // and about:blank pass; another local file, an http URL and a data URL are refused.
    EXPECT_TRUE(spcLoadAllowed(page, {}, true));
    EXPECT_TRUE(spcLoadAllowed(status, {}, true));
    EXPECT_TRUE(spcLoadAllowed(QUrl("about:blank"), {}, true));
    EXPECT_FALSE(spcLoadAllowed(QUrl::fromLocalFile(program.path() + "/secret.txt"), {}, true));
    EXPECT_FALSE(spcLoadAllowed(QUrl("http://127.0.0.1/x.htm"), {}, true));
    EXPECT_FALSE(spcLoadAllowed(QUrl("data:text/html,<p>x</p>"), {}, true));

    // For resources of the SPC page, a file directly in the page's folder and a data image URL
    // pass; subfolders, a link leading outside, ".." paths, other folders, every network scheme
    // and the status page are refused.
    EXPECT_TRUE(spcLoadAllowed(QUrl::fromLocalFile(tempDir() + "picture.png"), page, false));
    EXPECT_TRUE(spcLoadAllowed(QUrl("data:image/png;base64,AAAA"), page, false));
    for (const QUrl &u : {QUrl::fromLocalFile(tempDir() + "Sub/deeper.png"), QUrl::fromLocalFile(tempDir() + "link.png"),
                          QUrl::fromLocalFile(tempDir() + "../secret.txt"),
                          QUrl::fromLocalFile(program.path() + "/secret.txt"), QUrl("http://127.0.0.1/x.png"),
                          QUrl("https://example.org/x.css"), QUrl("ftp://example.org/x"),
                          QUrl::fromLocalFile(program.path() + "/html/waitSPC.htm")})
        EXPECT_FALSE(spcLoadAllowed(u, page, false)) << u.toString().toStdString();
    // The status page's own folder is its page folder.
    EXPECT_TRUE(spcLoadAllowed(QUrl::fromLocalFile(program.path() + "/html/waitSPC.htm"), status, false));
    // When the status page is the referrer, the temp folder is not its page folder, so a picture
    // there is refused.
    EXPECT_FALSE(spcLoadAllowed(QUrl::fromLocalFile(tempDir() + "picture.png"), status, false));
}
