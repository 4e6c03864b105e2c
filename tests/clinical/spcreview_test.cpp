// The SPC reviews of the data editors: phrase marking, log entries and the
// daily review logs, and the miscarriage review's walk through its codes.
#include "clinical/spcreview.h"
#include "clinical/windows/frmshowspc.h"
#include "clinical/windows/spcreviewpanels.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrex;

TEST(SpcReview, PhrasesAreMarkedInTheirOwnLetterCase)
{
    // The phrase is found in any letter case and written back in the spelling the marker holds, so
    // "NEM ALKALMAZHATÓ" becomes red "nem alkalmazható".
    EXPECT_EQ(markLevelPhrases(QStringLiteral("Terhesség alatt NEM ALKALMAZHATÓ.")),
              QStringLiteral("Terhesség alatt <font color=\"red\">nem alkalmazható</font>."));
    // markPhrase replaces every case-insensitive match with the phrase as given; an empty phrase
    // leaves the text unchanged.
    EXPECT_EQ(markPhrase(QStringLiteral("a KOCKÁZAT és kockázat"), QStringLiteral("kockázat"), QStringLiteral("blue")),
              QStringLiteral("a <font color=\"blue\">kockázat</font> és <font color=\"blue\">kockázat</font>"));
    EXPECT_EQ(markPhrase(QStringLiteral("abc"), QString(), QStringLiteral("red")), QStringLiteral("abc"));

    // The red negation first, then the keyword in blue over the whole text.
    QStringList found;
    // The red negation wraps "vetélés nélkül" first, then the blue keyword is marked inside it,
    // which nests the font tags; the found list gets each keyword once.
    EXPECT_EQ(markMiscarriagePhrases(QStringLiteral("vetélés nélkül"), &found),
              QStringLiteral("<font color=\"red\"><font color=\"blue\">vetélés</font> nélkül</font>"));
    EXPECT_EQ(found, QStringList{QStringLiteral("vetélés")});
    found.clear();
    // Keywords are matched inside HTML text too; the label lists them lower-cased, joined by "; ",
    // after a fixed lead-in.
    markMiscarriagePhrases(QStringLiteral("<p>Teratogén hatás; vetélés előfordult.</p>"), &found);
    EXPECT_EQ(miscarriageKeywordLabel(found),
              QStringLiteral(" Ezek a kulcsszavak szerepeltek benne: teratogén; vetélés"));
    found.clear();
    // Empty text gives empty text, and an empty found list gives the "no search term found" label.
    EXPECT_EQ(markMiscarriagePhrases(QString(), &found), QString());
    EXPECT_EQ(miscarriageKeywordLabel(found), QStringLiteral(" --- nem találtam egyik keresőkifejezést sem --- "));
}

TEST(SpcReview, CharsetIsDeclaredOnlyWhereMissing)
{
    // A page with an html tag and no charset gets its opening tag replaced by an upper-case HTML
    // tag plus a head that declares ISO-8859-1.
    EXPECT_EQ(addCharsetDeclaration(QStringLiteral("<html><body>x</body></html>")),
              QStringLiteral("<HTML><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=ISO-8859-1\"></head>"
                             "<body>x</body></html>"));
    const QString declared = QStringLiteral("<html><meta charset=utf-8><body>x</body></html>");
    // Text that already declares a charset, and text without an html tag, come back unchanged.
    EXPECT_EQ(addCharsetDeclaration(declared), declared);
    EXPECT_EQ(addCharsetDeclaration(QStringLiteral("<p>x</p>")), QStringLiteral("<p>x</p>"));
}

TEST(SpcReview, LogEntriesAndCaptions)
{
    // With value -1 the text is dropped and the text column stays empty, giving two tabs in a row.
    EXPECT_EQ(morphField(QStringLiteral("FORMA"), -1, QStringLiteral("ignored")), QStringLiteral("[FORMA ->\t-1\t\t<- FORMA]\t"));
    // A log entry is the ALK_ID field followed by the FORMA and SZIN fields; the ALK_ID field has
    // no text column.
    EXPECT_EQ(morphLogEntry(QStringLiteral("ALK_ID"), QStringLiteral("A1"), -1, QString(), 2, QStringLiteral("fehér")),
              QStringLiteral("[ALK_ID ->\tA1\t<- ALK_ID]\t[FORMA ->\t-1\t\t<- FORMA]\t[SZIN ->\t2\tfehér\t<- SZIN]\t"));
    EXPECT_EQ(levelReviewCaption(3, 10, QStringLiteral("ibuprofen")),
              QStringLiteral("Terhesség és szoptatás feldolgozása: ( 3 / 10)     ibuprofen"));
    EXPECT_EQ(morphReviewCaption(0, 5, QStringLiteral("A1"), QStringLiteral("KERTAB")),
              QStringLiteral("Morfológiai jellemzők feldolgozása:    0 / 5      (A1 - KERTAB)"));
    EXPECT_EQ(morphReviewCaption(1, 5, QStringLiteral("A2")), QStringLiteral("Morfológiai jellemzők feldolgozása:    1 / 5      (A2)"));
    EXPECT_EQ(miscarriageCaption(QStringLiteral("111111111"), 0, 2), QStringLiteral("111111111\t     \t0 / 2"));
    // stepWithin keeps the index within 0 to count-1: 0-1 stays 0, 2+1 at count 3 stays 2, 1+1
    // gives 2, and with count 0 the result is -1.
    EXPECT_EQ(stepWithin(0, -1, 3), 0);
    EXPECT_EQ(stepWithin(2, 1, 3), 2);
    EXPECT_EQ(stepWithin(1, 1, 3), 2);
    EXPECT_EQ(stepWithin(0, 1, 0), -1);
}

TEST(SpcReview, DailyLogsAppendTimeStampedLinesAndCreateTheirFolder)
{
    QTemporaryDir dir;
    // The folder a/b does not exist yet; the first append has to create both levels.
    const ReviewLog log(dir.path() + QStringLiteral("/a/b/"));
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
    ASSERT_TRUE(log.append(QStringLiteral("morfologia"), QStringLiteral("első"), when));
    ASSERT_TRUE(log.append(QStringLiteral("morfologia"), QStringLiteral("második"), when.addSecs(1)));
    const QString file = log.fileFor(QStringLiteral("morfologia"), when.date());
    EXPECT_TRUE(file.endsWith(QStringLiteral("/a/b/morfologia20261214.txt"))) << file.toStdString();
    // Each line is "yyyy.MM.dd HH:mm:ss" (19 characters), a tab, " -> " (4) and another tab, so
    // the text starts after 25 characters; the file name is the log name plus yyyyMMdd and ".txt".
    EXPECT_EQ(log.readLines(QStringLiteral("morfologia20261214.txt")),
              (QStringList{QStringLiteral("2026.12.14 09:05:07\t -> \telső"), QStringLiteral("2026.12.14 09:05:08\t -> \tmásodik")}));
    // The code of a miscarriage entry stands at character 26.
    EXPECT_EQ(log.readLines(QStringLiteral("morfologia20261214.txt")).first().mid(25), QStringLiteral("első"));
    // A folder that cannot be made: the entry is lost, nothing throws.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    // A plain file named "file" blocks the folder path file/sub, so append cannot create it and
    // returns false.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(ReviewLog(dir.path() + QStringLiteral("/file/sub/")).append(QStringLiteral("x"), QStringLiteral("y"), when));
    // The default log folder ends in a Tavrex folder with a trailing slash.
    EXPECT_TRUE(ReviewLog::defaultFolder().endsWith(QStringLiteral("/Tavrex/")));
}

TEST(SpcReviewPanels, MorphReviewWithoutAnSpcIdListLogsNothingAndKeepsItsBounds)
{
    QTemporaryDir dir;
    auto *window = new TfrmShowSPC;
    // Two ids with their names; the log writes into the temporary folder so today's file starts
    // empty.
    auto *panel = new MorphReviewPanel(window, nullptr, {QStringLiteral("A1"), QStringLiteral("A2")},
                                       {QStringLiteral("KERTAB"), QStringLiteral("SZOGTAB")}, ReviewLog(dir.path() + u'/'));
    QStringList messages;
    // These two hooks stand in for the message box and the yes/no question, so the test can count
    // them.
    panel->message = [&](const QString &m) { messages << m; };
    int asked = 0;
    panel->confirmEmpty = [&] { ++asked; return false; };
    // Starting at A2 selects index 1 of 2, which the caption shows with its name SZOGTAB.
    panel->start(QStringLiteral("A2"), QString());
    EXPECT_EQ(panel->lCaption->text(), QStringLiteral("Morfológiai jellemzők feldolgozása:    1 / 2      (A2 - SZOGTAB)"));
    // Nothing chosen and the question answered No: no step, no line.
    panel->next();
    // With no shape and no colour chosen, next() asks once; the No answer leaves the index and the
    // log untouched.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ReviewLog(dir.path() + u'/').readLines(QStringLiteral("morfologia") + QDate::currentDate().toString("yyyyMMdd") + ".txt").isEmpty());
    // A colour only: logged with the shape as -1, the last id ends the work.
    panel->cbColour->setCurrentIndex(2);
    // Colour index 2 is logged as 2 with its text "fehér"; A2 is the last id, so the step ends the
    // work with the completion message.
    panel->next();
    const QStringList lines =
        ReviewLog(dir.path() + u'/').readLines(QStringLiteral("morfologia") + QDate::currentDate().toString("yyyyMMdd") + ".txt");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].mid(25), QStringLiteral("[ALK_ID ->\tA2\t<- ALK_ID]\t[FORMA ->\t-1\t\t<- FORMA]\t[SZIN ->\t2\tfehér\t<- SZIN]\t"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("A FELDOLGOZÁS BEFEJEZŐDÖTT")));
    // From index 1 the first previous() reaches 0, and the second is refused with the "first row"
    // message.
    panel->previous();
    panel->previous();
    EXPECT_EQ(panel->cbIds->currentIndex(), 0);
    EXPECT_EQ(messages.last(), QStringLiteral("Ez a legelső sor, nem lehet ez elé lépni."));
    delete window;
}
