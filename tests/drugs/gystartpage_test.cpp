// The drug window's start page: relative references, spacer heights and the
// page file in the work folder.
#include "core/appdirs.h"
#include "drugs/windows/frmgy.h"
#include "drugs/gystartpage.h"
#include "searchfixture.h"
#include "shell/browserview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool writeUtf8(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

} // namespace

TEST(GyStartPage, SpacerHeightRoundsTowardZeroAndNeverGoesNegative)
{
    const struct {
        int client, spacer;
    } cases[] = {{150, 0}, {151, 0}, {152, 1}, {600, 225}, {601, 225}, {149, 0}, {100, 0}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(startPageSpacerHeight(c.client), c.spacer) << c.client;
}

TEST(GyStartPage, ReferencesAndSpacersAreReplaced)
{
    const QString dir = QStringLiteral("/opt/tavrex/html/");
    const struct {
        const char *in, *out;
    } cases[] = {
        {R"(<img src=".\kep.png">)", R"(<img src="/opt/tavrex/html/kep.png">)"},
        {R"(<img src="./kep.png"><a href="./sub/a.htm">)", R"(<img src="/opt/tavrex/html/kep.png"><a href="/opt/tavrex/html/sub/a.htm">)"},
        // A parent reference is not a "./" reference.
        {R"(<img src="../res/x.png">)", R"(<img src="../res/x.png">)"},
        {R"(<td height="50px"></td><tr HEIGHT = '50px'>)", R"(<td height="225px"></td><tr HEIGHT = '225px'>)"},
        // Only the quoted value 50px is a spacer.
        {R"(<td height="50"><td height="150px"><td height=50px>)", R"(<td height="50"><td height="150px"><td height=50px>)"},
        {R"(<p style="line-height:50px" data-height="50px">)", R"(<p style="line-height:50px" data-height="50px">)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(composeStartPage(QString::fromUtf8(c.in), dir, 600), QString::fromUtf8(c.out)) << c.in;
    // A folder name is taken as it stands (no back-references, no "./" left).
    EXPECT_EQ(composeStartPage(QStringLiteral("<img src=\"./a.png\" height=\"50px\">"), QStringLiteral("C:\\1\\2\\"), 160),
              QStringLiteral("<img src=\"C:\\1\\2\\a.png\" height=\"5px\">"));
}

TEST(GyStartPage, WritesThePageIntoTheWorkFolder)
{
    QTemporaryDir program;
    const QString previous = programDir();
    setProgramDir(program.path());
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("html")));

    // No template: nothing is written and no old page is left behind as if new.
    writeUtf8(tempDir() + QStringLiteral("gy.htm"), QStringLiteral("old"));
    EXPECT_EQ(writeStartPage(600), QString());

    ASSERT_TRUE(writeUtf8(programDir() + QStringLiteral("html/gy.htm"),
                          QStringLiteral("<p>Keresés – ő</p><img src=\"./a.png\"><td height=\"50px\">")));
    const QString path = writeStartPage(451);
    EXPECT_EQ(path, tempDir() + QStringLiteral("gy.htm"));
    EXPECT_EQ(readUtf8(path), QStringLiteral("<p>Keresés – ő</p><img src=\"") + programDir()
                                  + QStringLiteral("html/a.png\"><td height=\"150px\">"));
    setProgramDir(previous);
}

// The window shows the page at creation, fits it again a second after the
// page area changed size, and stops once a list replaces the page area.
TEST(GyStartPage, TheDrugWindowShowsAndRefitsThePage)
{
    tavrex::testing::SchemaDb fx;
    tavrex::testing::fillSearchRows(fx);
    const QString previous = programDir();
    setProgramDir(fx.fixture.folder());
    ASSERT_TRUE(QDir(programDir()).mkpath(QStringLiteral("html")));
    ASSERT_TRUE(writeUtf8(programDir() + QStringLiteral("html/gy.htm"),
                          QStringLiteral("<html><body><table><tr><td height=\"50px\">x</td></tr></table></body></html>")));
    QFile::remove(tempDir() + QStringLiteral("gy.htm"));

    auto w = std::make_unique<TfrmGy>(&fx.db);
    const QString page = tempDir() + QStringLiteral("gy.htm");
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->wbGy->currentTarget() == page; }, 5000));

    w->resize(900, 700);
    w->show();
    const auto spacerFor = [&] {
        return QStringLiteral("height=\"%1px\"").arg(startPageSpacerHeight(w->wbGy->height()));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->wbGy->height() > 300 && readUtf8(page).contains(spacerFor()); }, 5000))
        << readUtf8(page).toStdString();

    w->resize(900, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readUtf8(page).contains(spacerFor()); }, 5000))
        << readUtf8(page).toStdString();

    // A list replaces the page area: later size changes leave the page alone.
    QTest::keyClicks(w->typeAhead->leGYNev, QStringLiteral("al"));
    QTest::keyClick(w->typeAhead->leGYNev, Qt::Key_Return);
    ASSERT_FALSE(w->pnlBrowser->isVisible());
    QFile::remove(page);
    w->resize(900, 650);
    QTest::qWait(1500);
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_FALSE(w->tmrStartPage->isActive());

    w.reset();
    setProgramDir(previous);
}
