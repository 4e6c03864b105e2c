/*
 * Tests IntroPages' rotation of intro pages, LoadRules' rule for offering an install, and the
 * Tfrmload loading window. The fixtures point the program directory at a temporary folder through
 * setProgramDir and reset it on tear-down. User settings read with readUserString carry the last
 * intro page and the install folder between calls. The window receives progress through the free
 * loadStep function for as long as it exists. The 47th step hides the progress band and shows the
 * start panel, plus the install panel when the drive type allows it, unless the suggestion shares
 * the program's file system or an install folder already exists. The suggestFolder and onStart
 * hooks replace the window's folder suggestion and its start action.
 */
#include "core/appdirs.h"
#include "core/files.h"
#include "core/intropages.h"
#include "core/loadprogress.h"
#include "core/settings.h"
#include "shell/loadwindow.h"
#include "support/pagetext.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

class IntroPagesTest : public ::testing::Test
{
protected:
    // Four pages exist under html/, and lastHelpPage is cleared so that each test starts with no
    // stored position.
    void SetUp() override
    {
        m_program = m_dir.path() + "/prog/";
        m_temp = m_dir.path() + "/temp/";
        setProgramDir(m_program);
        for (const char *page : {"a.htm", "b.htm", "c.htm", "main.htm"})
            writeFile(m_program + "html/" + page, "<p>page</p>");
        writeUserString("lastHelpPage", "");
    }
    // Clearing the program directory keeps later tests from resolving paths into this test's
    // deleted folder.
    void TearDown() override { setProgramDir(QString()); }
    QTemporaryDir m_dir;
    QString m_program;
    QString m_temp;
};

} // namespace

TEST(IntroPages, NextEntry)
{
    // next returns the entry after last and wraps from the end to the first; an unknown last entry
    // or a first start begins again at the first entry.
    const QStringList pages{"a.htm", "b.htm", "c.htm"};
    struct Case {
        const char *last;
        bool firstStart;
        const char *expected;
    } cases[] = {
        {"", false, "a.htm"},      {"a.htm", false, "b.htm"}, {"b.htm", false, "c.htm"},
        {"c.htm", false, "a.htm"}, {"x.htm", false, "a.htm"}, {"b.htm", true, "a.htm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntroPages::next(pages, c.last, c.firstStart), c.expected) << c.last;
    // An empty list yields an empty name. entries trims each line, accepts both \n and \r\n, and
    // drops blank lines.
    EXPECT_EQ(IntroPages::next({}, "a.htm", false), "");
    EXPECT_EQ(IntroPages::entries("\n  a.htm \r\n\r\nb.htm\r\n  \n"), (QStringList{"a.htm", "b.htm"}));
}

TEST_F(IntroPagesTest, ThreePagesCycleAndAreStored)
{
    // choosePage reads introPages.txt from the temp folder, takes the entry after the stored one,
    // stores it and returns its path under html/. Here the stored c.htm wraps round to a.htm.
    writeFile(m_temp + "introPages.txt", "a.htm\r\nb.htm\r\nc.htm\r\n");
    writeUserString("lastHelpPage", "c.htm");
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, false), m_program + "html/a.htm");
    EXPECT_EQ(readUserString("lastHelpPage", ""), "a.htm");
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, false), m_program + "html/b.htm");
    EXPECT_EQ(readUserString("lastHelpPage", ""), "b.htm");
    // FIRSTSTART starts the sequence again whatever is stored.
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, true), m_program + "html/a.htm");
    EXPECT_EQ(readUserString("lastHelpPage", ""), "a.htm");
}

TEST_F(IntroPagesTest, WithoutAListTheMainPageIsShown)
{
    // With no list file, or with one holding only blanks, main.htm is shown and the stored page is
    // left as it was.
    writeUserString("lastHelpPage", "b.htm");
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, false), m_program + "html/main.htm");
    writeFile(m_temp + "introPages.txt", " \r\n ");
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, false), m_program + "html/main.htm");
    EXPECT_EQ(readUserString("lastHelpPage", ""), "b.htm");
}

TEST_F(IntroPagesTest, AMissingPageIsStoredButNotShown)
{
    // gone.htm has no file, so the call returns an empty path. It is still stored, which lets the
    // next call advance to b.htm.
    writeFile(m_temp + "introPages.txt", "gone.htm\nb.htm\n");
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, false), "");
    EXPECT_EQ(readUserString("lastHelpPage", ""), "gone.htm");
    EXPECT_EQ(IntroPages::choosePage(m_temp, m_program, false), m_program + "html/b.htm");
}

TEST(LoadRules, InstallOfferedAtCompletion)
{
    // An empty or blank install folder gets the offer on removable, CD-ROM, RAM disk and other
    // drives, but not on fixed or remote ones. An existing install folder suppresses the offer,
    // while a folder that no longer exists does not.
    QTemporaryDir tmp;
    struct Case {
        QString installDir;
        int drive;
        bool expected;
    } cases[] = {
        {"", DriveOther, true},        {"", DriveRemovable, true},  {"  ", DriveCdRom, true},
        {"", DriveRamDisk, true},      {"", DriveFixed, false},     {"", DriveRemote, false},
        {tmp.path(), DriveRemovable, false}, {tmp.path() + "/gone", DriveRemovable, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoadRules::offerInstallAtCompletion(c.installDir, c.drive), c.expected)
            << c.installDir.toStdString() << " " << c.drive;
}

namespace {
class LoadWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each window test gets a fresh program folder and no stored install folder, because a
        // stored one would hide the install panel.
        setProgramDir(m_program.path());
        writeUserString("installDir", "");
    }
    void TearDown() override { setProgramDir(QString()); }
    QTemporaryDir m_program;

    // Builds a RunState that differs from the default only in the program's drive type, which
    // decides whether completion may offer the install panel.
    RunState stateOn(int drive)
    {
        RunState state;
        state.programDriveType = drive;
        return state;
    }
};
} // namespace

TEST_F(LoadWindowTest, CaptionAndStartSize)
{
    Tfrmload window(stateOn(DriveFixed));
    EXPECT_EQ(window.windowTitle(), "Tavrex - betöltés");
    EXPECT_EQ(window.height(), Tfrmload::startClientHeight);
    EXPECT_EQ(window.width(), Tfrmload::windowWidth);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The bar spans 47 steps, the count at which completion runs.
    EXPECT_EQ(window.progressBar()->maximum(), 47);
}

TEST_F(LoadWindowTest, The47thStepHidesTheBandAndShowsTheStartPanel)
{
    Tfrmload window(stateOn(DriveFixed));
    window.show();
    // The free loadStep reaches the window registered at construction, just as the loader would.
    for (int i = 0; i < 46; ++i)
        loadStep(); // through the registered receiver
    EXPECT_EQ(window.progressBar()->value(), 46);
    EXPECT_TRUE(window.progressBand()->isVisible());
    EXPECT_FALSE(window.startPanel()->isVisible());

    loadStep();
    EXPECT_FALSE(window.progressBand()->isVisible());
    EXPECT_TRUE(window.startPanel()->isVisible());
    EXPECT_FALSE(window.installPanel()->isVisible()); // fixed drive
    EXPECT_TRUE(window.startHint()->isVisible());
    // Right after completion the hint still sits more than 16 pixels right of the start button's
    // right edge, so it has not slid in yet.
    EXPECT_GT(window.startHint()->x(), window.startButton()->x() + window.startButton()->width() + 16);

    // Later calls run the completion again without harm (59 calls in a full start).
    for (int i = 0; i < 12; ++i)
        loadStep();
    // progressPosition keeps counting past the bar's maximum of 47.
    EXPECT_EQ(window.progressPosition(), 59);
    EXPECT_TRUE(window.startPanel()->isVisible());

    // The hint slides in next to its button.
    const int stop = window.startButton()->x() + window.startButton()->width() + 16;
    QTRY_COMPARE_WITH_TIMEOUT(window.startHint()->x(), stop, 6000);
    EXPECT_EQ(window.startHint()->x(), stop);
}

TEST_F(LoadWindowTest, CompletionOffersTheInstallPanelFromARemovableDrive)
{
    Tfrmload window(stateOn(DriveRemovable));
    // The overridden suggestion lies on another drive, so the panel opens and the field shows it
    // with native separators.
    window.suggestFolder = [] { return QStringLiteral("D:/Tavrex"); };
    window.show();
    for (int i = 0; i < 47; ++i)
        window.loadStep();
    EXPECT_TRUE(window.installPanel()->isVisible());
    EXPECT_TRUE(window.installHint()->isVisible());
    EXPECT_EQ(window.folderField()->text(), QDir::toNativeSeparators("D:/Tavrex"));
    EXPECT_TRUE(window.startPanel()->isVisible());
}

TEST_F(LoadWindowTest, NoInstallPanelWhenTheSuggestionIsOnTheSameDriveOrAlreadyInstalled)
{
    {
        Tfrmload window(stateOn(DriveRemovable));
        // A folder on the program's own file system.
        const QString sameDrive = m_program.path() + "/Tavrex";
        window.suggestFolder = [sameDrive] { return sameDrive; };
        window.show();
        for (int i = 0; i < 47; ++i)
            window.loadStep();
        EXPECT_FALSE(window.installPanel()->isVisible());
        EXPECT_EQ(window.folderField()->text(), QDir::toNativeSeparators(sameDrive));
    }
    QTemporaryDir installed;
    // An existing stored install folder suppresses the panel even when the suggestion differs.
    writeUserString("installDir", installed.path());
    Tfrmload window(stateOn(DriveRemovable));
    window.suggestFolder = [] { return QStringLiteral("D:/Tavrex"); };
    window.show();
    for (int i = 0; i < 47; ++i)
        window.loadStep();
    EXPECT_FALSE(window.installPanel()->isVisible());
}

TEST_F(LoadWindowTest, StartButtonRunsTheStartHookAndCloses)
{
    Tfrmload window(stateOn(DriveFixed));
    int started = 0;
    window.onStart = [&] { ++started; };
    window.show();
    for (int i = 0; i < 47; ++i)
        window.loadStep();
    // The start button can be clicked only after completion has shown it; the click runs onStart
    // exactly once and hides the window.
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(LoadWindowTest, InstallToAnUnwritableFolderReportsTheErrorAndCopiesNothing)
{
    QTemporaryDir tmp;
    // A plain file stands where the target's parent folder should be, so the target folder cannot
    // be created.
    writeFile(tmp.path() + "/plain", "x");
    Tfrmload window(stateOn(DriveRemovable));
    QString error;
    // Failure returns false with a message, leaves installDir empty and never shows the copy line.
    EXPECT_FALSE(window.installTo(tmp.path() + "/plain/Tavrex", &error));
    EXPECT_TRUE(error.contains(") nem írható."));
    EXPECT_EQ(readUserString("installDir", ""), "");
    EXPECT_FALSE(window.copyLine()->isVisible());
}

TEST_F(LoadWindowTest, InstallFromThePanelCopiesTheProgramFolder)
{
    QTemporaryDir tmp;
    // The program folder holds one file under res/, which the install must copy.
    setProgramDir(tmp.path() + "/usb");
    writeFile(tmp.path() + "/usb/res/x.txt", "x");
    Tfrmload window(stateOn(DriveRemovable));
    window.suggestFolder = [] { return QStringLiteral("D:/Tavrex"); };
    window.show();
    for (int i = 0; i < 47; ++i)
        window.loadStep();
    ASSERT_TRUE(window.installPanel()->isVisible());
    QString error;
    // installTo trims the surrounding blanks of the target. On success the panel closes and
    // installDir is stored with a trailing slash.
    ASSERT_TRUE(window.installTo("  " + tmp.path() + "/home/Tavrex ", &error)) << error.toStdString();
    EXPECT_EQ(QFile(tmp.path() + "/home/Tavrex/res/x.txt").size(), 1);
    EXPECT_FALSE(window.installPanel()->isVisible());
    EXPECT_EQ(readUserString("installDir", ""), tmp.path() + "/home/Tavrex/");
}

TEST_F(LoadWindowTest, TheCopyLineNamesTheFileBeingCopied)
{
    Tfrmload window(stateOn(DriveFixed));
    // fileStarted on the install progress reporter writes the file's relative path into the copy
    // line.
    window.installProgress().fileStarted(QStringLiteral("res/x.txt"));
    EXPECT_EQ(window.copyLine()->text(), QString::fromUtf8("fájlok másolása: res/x.txt"));
}

TEST_F(LoadWindowTest, DestroyedWindowNoLongerReceivesSteps)
{
    {
        // The window registers as the loadStep receiver when constructed and unregisters when
        // destroyed.
        Tfrmload window(stateOn(DriveFixed));
        loadStep();
        EXPECT_EQ(window.progressPosition(), 1);
    }
    loadStep(); // nothing registered: no effect, no crash
    SUCCEED();
}

// A start without the loading window does not load its intro page (the
// browser engine would start for a page nobody sees); the page chosen then is
// loaded when the window is shown after all. A shown window loads it at once.
TEST_F(LoadWindowTest, IntroPageLoadsOnlyInAShownWindow)
{
    writeFile(programDir() + "html/main.htm", "<p>intro</p>");
    const QUrl page = QUrl::fromLocalFile(programDir() + "html/main.htm");
    {
        Tfrmload hidden(stateOn(DriveFixed));
        EXPECT_EQ(hidden.loadIntroPage(), page.toLocalFile());
        EXPECT_TRUE(hidden.browser()->url().isEmpty());
        hidden.show();
        // The page loads asynchronously once the window shows, so the URL is polled with a long
        // timeout while the browser engine starts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return hidden.browser()->url() == page; }, 60000));
    }
    Tfrmload shown(stateOn(DriveFixed));
    shown.show();
    EXPECT_EQ(shown.loadIntroPage(), page.toLocalFile());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.browser()->url() == page; }, 60000));
}

// The shipped intro page stays true on both sides of the completion: it names
// the start button without saying that loading is still going on once the
// button is there.
TEST_F(LoadWindowTest, TheShippedIntroPageHoldsOnceTheStartButtonShows)
{
    // TAVREX_BIN_DIR supplies the program folder, so the shipped main.htm is used rather than a
    // page written by the test.
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    Tfrmload window(stateOn(DriveFixed));
    window.show();
    ASSERT_TRUE(window.loadIntroPage().endsWith(QStringLiteral("html/main.htm")));
    for (int i = 0; i < 47; ++i)
        loadStep();
    ASSERT_TRUE(window.startButton()->isVisible());
    QString text;
    // The page text is re-read on each poll until the start button's name appears, and that last
    // text is then checked for the other phrase.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        text = tavrex::test::pageText(window.browser());
        return text.contains(QStringLiteral("Indítás"));
    }, 60000)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("folyamatban"))) << text.toStdString();
}
