/*
 * Tests the two progress windows and the message box with custom buttons. TfrmProcess and
 * TfrmProcessNew each read and set their own global flag set (processFlags() and
 * processNewFlags()), so the tests reset those flags at start and end to keep them from leaking
 * into later tests. The animation tests point programDir() at another folder and restore it
 * afterwards. The button layout rule is checked once as the pure function layoutMessageButtons and
 * once through a dialog built by createMessageWithButtons.
 */
#include "core/appdirs.h"
#include "core/diary.h"
#include "shell/messagewithbuttons.h"
#include "shell/progresswindows.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {
// Reads the diary file for the current date, or returns an empty string when it cannot be opened.
QString diaryText()
{
    QFile f(diaryFileFor(QDateTime::currentDateTime()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(ProgressWindow, InitShowsOrClosesByPosition)
{
    // The flags are global: clearing them first makes cancellable start false, so the cancel
    // button stays hidden.
    processFlags() = {};
    TfrmProcess w;
    w.procFormInit(QString(), 10, true, 0);
    EXPECT_TRUE(w.IsInScreen());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kérem várjon..."));
    EXPECT_FALSE(w.cancelButton()->isVisible());
    // 46 pixels without the cancel button and 69 with it, as the next step shows: the button row
    // adds 23.
    EXPECT_EQ(w.height(), 46);
    EXPECT_EQ(w.progressBar()->maximum(), 10);

    processFlags().cancellable = true;
    w.procFormInit(QStringLiteral("Betöltés"), 10, true, 3);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Betöltés"));
    EXPECT_TRUE(w.cancelButton()->isVisible());
    EXPECT_EQ(w.height(), 69);
    EXPECT_EQ(w.progressBar()->value(), 3);

    // position = maximum closes the window
    w.procFormInit(QStringLiteral("Kész"), 10, true, 10);
    EXPECT_FALSE(w.IsInScreen());
    EXPECT_FALSE(w.isVisible());
    // not shown when asked not to
    w.procFormInit(QString(), 10, false, 0);
    EXPECT_FALSE(w.isVisible());
    processFlags() = {};
}

TEST(ProgressWindow, IncreaseStepAndCancel)
{
    processFlags() = {};
    processFlags().cancellable = true;
    TfrmProcess w;
    // While the window is off screen, procIncrease starts the bar over at 0 of the given count.
    w.procIncrease(QString(), 5);  // off screen: restarts at 0 of 5
    EXPECT_EQ(w.progressBar()->maximum(), 5);
    EXPECT_EQ(w.progressBar()->value(), 0);
    w.procFormInit(QString(), 5, true, 2);
    // While it is on screen, the count is added to the maximum (5 + 5 = 10) and the position (2)
    // is kept.
    w.procIncrease(QString(), 5);  // on screen: grows
    EXPECT_EQ(w.progressBar()->maximum(), 10);
    EXPECT_EQ(w.progressBar()->value(), 2);
    // procFormStep moves the bar on by one (2 to 3) and shows its text as the window title.
    w.procFormStep(QStringLiteral("3. lépés"));
    EXPECT_EQ(w.progressBar()->value(), 3);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("3. lépés"));
    EXPECT_FALSE(processFlags().cancelled);
    w.cancelButton()->click();
    EXPECT_TRUE(processFlags().cancelled);
    EXPECT_FALSE(processNewFlags().cancelled);  // the other window's flag stays
    processFlags() = {};
}

TEST(ProgressWindowNew, OnTopKeepsPositionAndCancelsItsOwnFlag)
{
    processNewFlags() = {};
    TfrmProcessNew w;
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    w.procFormInit(QString(), 4, true, 0);
    // With keepPosition set, a later procFormInit leaves the window where it was moved rather than
    // placing it again.
    w.setKeepPosition(true);
    w.move(40, 50);
    const QPoint at = w.pos();
    processNewFlags().cancellable = true;
    w.procFormInit(QString(), 4, true, 1);
    EXPECT_EQ(w.height(), 69);
    EXPECT_EQ(w.pos(), at);
    w.cancelButton()->click();
    EXPECT_TRUE(processNewFlags().cancelled);
    processNewFlags() = {};
}

TEST(ProgressWindowNew, AnimationPlaysTheLoadingGif)
{
    const QString before = programDir();
    // The loading animation is looked up under programDir(), so it is pointed at the source
    // resources here and restored at the end.
    setProgramDir(QStringLiteral(TAVREX_SOURCE_DIR "/resources/"));
    auto *w = new TfrmProcessNew;
    // The QPointer becomes null once the window is deleted, which shows that the close button
    // frees it.
    QPointer<TfrmProcessNew> alive(w);
    w->showAnimation(QStringLiteral("Frissítés"), QStringLiteral("Az adatbázis frissítése folyamatban."));
    EXPECT_FALSE(w->progressBar()->isVisible());
    EXPECT_TRUE(w->infoLabel()->isVisible());
    EXPECT_EQ(w->infoLabel()->text(), QStringLiteral("Az adatbázis frissítése folyamatban."));
    ASSERT_TRUE(w->movie());
    EXPECT_TRUE(w->movie()->isValid());
    EXPECT_EQ(w->movie()->state(), QMovie::Running);
    EXPECT_GT(w->movie()->frameCount(), 1);
    w->closeButton()->click();  // closes and frees the window
    // deleteLater only takes effect when deferred-delete events are delivered, and no event loop
    // runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    setProgramDir(before);
}

TEST(ProgressWindowNew, MissingAnimationGoesToTheDiary)
{
    const QString before = programDir();
    QTemporaryDir empty;
    // An empty folder has no animation file: the info label is still shown and the miss is written
    // to the diary.
    setProgramDir(empty.path());
    TfrmProcessNew w;
    w.showAnimation(QString(), QStringLiteral("info"));
    EXPECT_TRUE(w.infoLabel()->isVisible());
    EXPECT_TRUE(diaryText().contains(QStringLiteral("LOADINGAVI >")));
    setProgramDir(before);
}

TEST(MessageWithButtons, ButtonLayoutRule)
{
    const QVector<QSize> sizes(3, QSize(75, 25));
    // Buttons start at x = 15 with 5 pixels between them. A caption wider than the button width
    // minus 5 widens the button to the caption plus 10: 160 gives 170, 71 gives 81, and 50 keeps
    // 75. That puts them at x = 15, 190 and 276.
    const QVector<QRect> r = layoutMessageButtons(sizes, {160, 71, 50}, 60);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], QRect(15, 60, 170, 25));         // widened to caption + 10
    EXPECT_EQ(r[1], QRect(15 + 170 + 5, 60, 81, 25));  // 71 > 75 - 5
    EXPECT_EQ(r[2], QRect(190 + 81 + 5, 60, 75, 25));  // fits: unchanged
    // The boundary case: a caption of exactly 75 - 5 does not widen the button.
    EXPECT_EQ(layoutMessageButtons(sizes, {70}, 0)[0].width(), 75);  // 70 = 75 - 5: not wider
}

TEST(MessageWithButtons, CaptionsGoToTheButtonsInOrder)
{
    const QStringList captions = {QStringLiteral("Mentés személyes adatok nélkül"),
                                  QStringLiteral("Összes adat mentése"), QStringLiteral("Mégsem")};
    // Four buttons but only three captions, so the fourth keeps its standard text.
    std::unique_ptr<QDialog> dlg(createMessageWithButtons(
        QStringLiteral("Menti az adatokat?"), MessageKind::Confirmation,
        {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Help}, captions));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Válasszon"));
    QList<QPushButton *> buttons;
    for (int i = 0; i < 4; ++i)
        buttons << dlg->findChild<QPushButton *>(QStringLiteral("button%1").arg(i));
    ASSERT_FALSE(buttons.contains(nullptr));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->text(), captions[i]);
    EXPECT_EQ(buttons[3]->text(), QStringLiteral("&Súgó"));  // beyond the captions: unchanged
    EXPECT_EQ(buttons[0]->x(), 15);
    EXPECT_GT(buttons[0]->width(), 75);
    EXPECT_GT(buttons[1]->width(), 75);
    EXPECT_EQ(buttons[2]->width(), 75);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + buttons[i - 1]->width() + 5);
    // The dialog leaves at least a 15-pixel margin right of the last button.
    EXPECT_GE(dlg->width(), buttons[3]->geometry().right() + 15);

    // The modal result is the standard button pressed.
    QTimer::singleShot(0, dlg.get(), [&] { buttons[1]->click(); });
    EXPECT_EQ(dlg->exec(), int(QMessageBox::No));
}
