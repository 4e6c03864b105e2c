#include "shell/actionlist.h"
#include "shell/qmtbuttons.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {
const QString resDir = QStringLiteral(TAVREX_SOURCE_DIR "/resources/res/");

const QStringList mainLines = {
    QStringLiteral("Gyógyszerek|pills48.bmp|pnlGyogyszer|F|ShowAdvDrugs"),
    QStringLiteral("Termékek|products.bmp|pnlProducts|F|ShowProducts"),
    QStringLiteral("BNO kereső|virus.bmp|pnlBno|F|ShowAdvBNO"),
    QStringLiteral("Tanfolyamok|dorez.bmp|pnlDorez|F|ShowDorez"),
    QStringLiteral("Oltási naptár|oltasnaptar.bmp|pnlOltas|F|ShowOltas"),
    QStringLiteral("Beállítások{3}|prescription.bmp|pnlUsers|F|ShowUserInf"),
};

TabBarMetrics mainMetrics()
{
    TabBarMetrics m;
    m.stripTop = 2;
    m.textMargin = 8;
    m.captionTop = 66;
    m.extraWidth = 12;
    m.overhang = 69;
    m.pictureTop = 16;
    m.separatorX = 32;
    m.separatorY = 4;
    return m;
}

// A window with the six pages, an action list and the bar of the tile menu.
struct MainFixture {
    QWidget window;
    ActionList actions;
    TqmtButtons *bar = nullptr;
    QList<QWidget *> pages;
    QStringList ran;

    MainFixture()
    {
        window.resize(1000, 300);
        for (const char *name : {"pnlGyogyszer", "pnlProducts", "pnlBno", "pnlDorez", "pnlOltas", "pnlUsers"}) {
            auto *page = new QWidget(&window);
            page->setObjectName(QString::fromLatin1(name));
            pages.append(page);
        }
        for (const char *name : {"ShowAdvDrugs", "SHOWPRODUCTS", "ShowAdvBNO", "ShowDorez", "ShowOltas",
                                 "ShowUserInf", "pnlBno"}) {
            QAction *a = actions.createAction(QString::fromLatin1(name));
            QObject::connect(a, &QAction::triggered, &window, [this, a] { ran.append(a->objectName()); });
        }
        bar = new TqmtButtons(&window);
        bar->setPictureFolder(resDir);
        bar->setActionList(&actions);
        bar->setMetrics(mainMetrics());
        bar->setFirstTabLeftPicture(false);
        bar->setLines(mainLines);
        bar->resize(1000, 100);
    }
    QPoint centreOf(int i) const
    {
        const TqmtTab &t = bar->tabs().at(i);
        return {(t.left + t.right) / 2, 40};
    }
};
} // namespace

TEST(QmtButtons, PicturesAreFoundAsPngForBmpNames)
{
    EXPECT_TRUE(TqmtButtons::picturePath(resDir, QStringLiteral("active_pills48.bmp")).endsWith(".png"));
    EXPECT_TRUE(TqmtButtons::picturePath(resDir, QStringLiteral("left.bmp")).endsWith("left.png"));
    EXPECT_TRUE(TqmtButtons::picturePath(resDir, QStringLiteral("active_nothing.bmp")).isEmpty());
}

TEST(QmtButtons, BuildShowsTheActivePageAndMatchesActions)
{
    MainFixture f;
    QSignalSpy changed(f.bar, &TqmtButtons::changed);
    QSignalSpy activated(f.bar, &TqmtButtons::pageActivated);
    f.window.show();
    f.bar->build(0);
    ASSERT_EQ(f.bar->tabs().size(), 6);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().value<QWidget *>(), f.pages[0]);
    EXPECT_TRUE(f.pages[0]->isVisible());
    for (int i = 1; i < 6; ++i)
        EXPECT_FALSE(f.pages[i]->isVisible());
    for (const TqmtTab &t : f.bar->tabs()) {
        EXPECT_TRUE(t.hasPage);
        EXPECT_FALSE(t.activePicture.isNull());
        EXPECT_TRUE(t.enabled);
    }
    // field 3 names an action for the BNO tab; field 5 (upper-cased) for the others
    EXPECT_EQ(f.bar->tabs()[2].action->objectName(), QStringLiteral("pnlBno"));
    EXPECT_EQ(f.bar->tabs()[1].action->objectName(), QStringLiteral("SHOWPRODUCTS"));
    EXPECT_EQ(f.bar->tabs()[5].caption, QStringLiteral("Beállítások"));
    EXPECT_EQ(f.bar->tabs()[5].badge, QStringLiteral("3"));
    EXPECT_EQ(f.bar->stripHeight(), 92 + 2);
    EXPECT_EQ(f.bar->tabs()[1].left, f.bar->tabs()[0].right + 1);
}

TEST(QmtButtons, TabModeClicks)
{
    MainFixture f;
    f.window.show();
    f.bar->build(0);
    f.bar->clickAt(f.centreOf(0));  // the active tab: nothing
    EXPECT_TRUE(f.ran.isEmpty());
    EXPECT_EQ(f.bar->previousIndex(), -1);

    f.bar->clickAt(f.centreOf(3));
    EXPECT_EQ(f.bar->activeIndex(), 3);
    EXPECT_EQ(f.bar->previousIndex(), 0);
    EXPECT_EQ(f.ran, QStringList{QStringLiteral("ShowDorez")});
    EXPECT_TRUE(f.pages[3]->isVisible());
    EXPECT_FALSE(f.pages[0]->isVisible());

    // A disabled tab still shows its page but runs no action.
    f.bar->setTabEnabled(4, false);
    f.bar->clickAt(f.centreOf(4));
    EXPECT_EQ(f.bar->activeIndex(), 4);
    EXPECT_TRUE(f.pages[4]->isVisible());
    EXPECT_EQ(f.ran.size(), 1);

    // Direct action: only the action runs, the active tab stays.
    f.bar->setDirectAction(1, true);
    f.bar->clickAt(f.centreOf(1));
    EXPECT_EQ(f.bar->activeIndex(), 4);
    EXPECT_EQ(f.ran.last(), QStringLiteral("SHOWPRODUCTS"));

    // Below the strip the active tab counts as hit: nothing happens.
    f.bar->clickAt(QPoint(f.centreOf(0).x(), 200));
    EXPECT_EQ(f.bar->activeIndex(), 4);
}

TEST(QmtButtons, HoverModeFollowsTheMouse)
{
    QWidget window;
    ActionList actions;
    QStringList ran;
    for (const char *name : {"actPrint", "actSave"}) {
        QAction *a = actions.createAction(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, &window, [&ran, a] { ran.append(a->objectName()); });
    }
    auto *bar = new TqmtButtons(&window);
    bar->setPictureFolder(resDir);
    bar->setActionList(&actions);
    bar->setHoverMode(true);
    bar->setLines({QStringLiteral("Nyomtatás|pills48.bmp|actPrint|T"), QStringLiteral("Mentés|virus.bmp|actSave")});
    bar->build(1);
    EXPECT_EQ(bar->activeIndex(), 1);
    const TqmtTab &first = bar->tabs()[0];
    EXPECT_EQ(bar->tabs()[1].left, first.right + 1 + 2 + 4);  // separator picture 2 wide, x offset 4
    bar->clickAt({(first.left + first.right) / 2, 30});
    EXPECT_EQ(bar->activeIndex(), 0);
    EXPECT_EQ(ran, QStringList{QStringLiteral("actPrint")});
    bar->setTabEnabled(0, false, true);
    bar->clickAt({(bar->tabs()[1].left + bar->tabs()[1].right) / 2, 30});
    EXPECT_EQ(bar->activeIndex(), 1);
    EXPECT_EQ(ran.size(), 1);
    // rebuilding keeps the switched-off tabs off
    bar->build(0);
    EXPECT_FALSE(bar->tabs()[1].enabled);
}

TEST(QmtButtons, MissingPicturesAndShortLines)
{
    QTemporaryDir empty;
    QWidget window;
    auto *bar = new TqmtButtons(&window);
    bar->setPictureFolder(empty.path());
    bar->setLinesText(QStringLiteral("Csak felirat\r\nKép nélkül|nincs.bmp|pnlX\r\n"));
    bar->build(0);
    ASSERT_EQ(bar->tabs().size(), 1);
    EXPECT_TRUE(bar->tabs()[0].activePicture.isNull());
    EXPECT_FALSE(bar->tabs()[0].hasPage);
    EXPECT_GT(bar->stripHeight(), 66);
    // the caption is drawn although there is no picture
    const QImage img = bar->image();
    bool dark = false;
    for (int y = 66; y < bar->stripHeight() && !dark; ++y)
        for (int x = 0; x < bar->tabs()[0].right && !dark; ++x)
            dark = qGray(img.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

// Renders the tile menu to /tmp/tavrex_tabbar.png (look at it) and checks
// the active background, a grey disabled icon and the badge.
TEST(QmtButtons, ScreenshotOfTheTileMenu)
{
    MainFixture f;
    f.window.show();
    f.bar->build(1);
    f.bar->setTabEnabled(4, false);
    const QImage shot = f.bar->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("/tmp/tavrex_tabbar.png")));

    const TqmtTab &active = f.bar->tabs()[1];
    // active background (light blue) right of the caption area and under the icon
    const QColor bg = shot.pixelColor(active.left + 4, 80);
    EXPECT_LT(bg.red(), 250);
    EXPECT_GT(bg.blue(), bg.red());
    // the accent bar at the top of the active background
    const QColor accent = shot.pixelColor((active.left + active.right) / 2, 2 + 2);
    EXPECT_GT(accent.blue(), 150);
    EXPECT_LT(accent.red(), 100);
    // an inactive tab has no background
    const TqmtTab &other = f.bar->tabs()[3];
    EXPECT_EQ(shot.pixelColor(other.left + 2, 80), QColor(Qt::white));
    // the disabled tab's icon is grey
    const TqmtTab &off = f.bar->tabs()[4];
    for (int y = 18; y < 66; ++y)
        for (int x = off.left; x <= off.right; ++x) {
            const QColor c = shot.pixelColor(x, y);
            ASSERT_LE(qAbs(c.red() - c.green()) + qAbs(c.green() - c.blue()), 3) << x << "," << y;
        }
    // the badge: reddish pixels in the top right corner of the settings tab
    const TqmtTab &settings = f.bar->tabs()[5];
    bool badge = false;
    for (int y = 5; y < 20 && !badge; ++y)
        for (int x = settings.right - 15; x <= settings.right && !badge; ++x) {
            const QColor c = shot.pixelColor(x, y);
            badge = c.red() > c.blue() + 60;
        }
    EXPECT_TRUE(badge);

    // The first tab active: its background starts at the bar's left edge.
    f.bar->build(0);
    const QImage first = f.bar->grab().toImage();
    ASSERT_TRUE(first.save(QStringLiteral("/tmp/tavrex_tabbar_first.png")));
    EXPECT_GT(first.pixelColor(1, 2 + 2).blue(), 150);
    EXPECT_LT(first.pixelColor(1, 2 + 2).red(), 100);
}

// A hover-mode button row with a separator and a disabled button, rendered
// to /tmp/tavrex_buttons_hover.png.
TEST(QmtButtons, ScreenshotOfAHoverRow)
{
    QWidget window;
    ActionList actions;
    for (const char *name : {"actA", "actB", "actC"})
        actions.createAction(QString::fromLatin1(name));
    auto *bar = new TqmtButtons(&window);
    bar->setPictureFolder(resDir);
    bar->setActionList(&actions);
    bar->setHoverMode(true);
    TabBarMetrics m;
    m.captionTop = 66;
    m.pictureTop = 16;
    bar->setMetrics(m);
    bar->setLines({QStringLiteral("Gyógyszerek|pills48.bmp|actA|T"), QStringLiteral("Naptár|oltasnaptar.bmp|actB"),
                   QStringLiteral("Recept|prescription.bmp|actC")});
    bar->resize(400, 100);
    window.resize(400, 100);
    window.show();
    bar->build(1);
    bar->setTabEnabled(2, false);
    const QImage shot = bar->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("/tmp/tavrex_buttons_hover.png")));
    // the separator: a darker column between the first two buttons
    const int sx = bar->tabs()[0].right + 4;
    EXPECT_LT(qGray(shot.pixel(sx, 4 + 30)), 230);
    // no page: no active background anywhere
    EXPECT_EQ(shot.pixelColor(bar->tabs()[1].left + 2, 80), QColor(Qt::white));
}
