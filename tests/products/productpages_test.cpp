/*
 * Builds each kind of product page from the fixture catalogue with ProductPages and reads back the
 * HTML file it writes, comparing the body that follows the title table. The tests cover captions,
 * escaping of the title, template placeholders, each page's list, the effects page's work table on
 * a writable and a read-only connection, a product with nothing to show and a statement that
 * fails.
 */
#include "products/productpages.h"

#include "cataloguefixture.h"
#include "core/appdirs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace tavrex;

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, so the content checks fail instead of
    // the test stopping.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The part of the page after the title table.
QString content(const QString &page)
{
    // start + 6 skips the five characters of "</br>" and the one after it; a page without it is
    // returned whole.
    const qsizetype start = page.indexOf(QStringLiteral("</br>"));
    return start < 0 ? page : page.mid(start + 6).remove(QStringLiteral("</body></html>"));
}

class ProductPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrex::testing::fillCatalogueRows(fx);
        pages.setDatabase(&fx.db);
    }
    tavrex::testing::SchemaDb fx;
    ProductPages pages;
};

TEST_F(ProductPagesTest, TitlesCaptionsAndTemplate)
{
    // Angle brackets in the name check that the title is HTML-escaped.
    const ProductPages::Page p = pages.showComposition(QStringLiteral("E1"), QStringLiteral("Vasember <Ferro>"));
    ASSERT_FALSE(p.path.isEmpty());
    EXPECT_TRUE(p.path.endsWith(QStringLiteral("/etk.htm")));
    EXPECT_EQ(p.caption, QStringLiteral("Összetevők"));
    const QString html = readFile(p.path);
    EXPECT_TRUE(html.contains(QStringLiteral("Vasember &lt;Ferro&gt;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(".kolcson {background-image: url(file://")));
    EXPECT_TRUE(html.contains(QStringLiteral("/vitamin.png")));
    // Template placeholders must all be replaced, including a differently cased image locator.
    EXPECT_FALSE(html.contains(QStringLiteral("#imagelocator#"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("#STYLE#")));
    // For interactions the caption and the page title are spelled differently.
    EXPECT_EQ(ProductPages::caption(ProductPages::Interactions), QStringLiteral("Kolcsönhatások"));
    EXPECT_EQ(ProductPages::title(ProductPages::Interactions), QStringLiteral("Kölcsönhatások"));
    EXPECT_EQ(ProductPages::caption(ProductPages::Effects), QStringLiteral("Hatóanyagok hatásai adott indikációban"));
}

TEST_F(ProductPagesTest, PageContents)
{
    // Interaction icons are referenced as file URLs under the program directory's res folder.
    const QString res = QStringLiteral("file://") + programDir() + QStringLiteral("res");
    const struct {
        ProductPages::Kind kind;
        const char *id;
        QString body;
    } cases[] = {
        {ProductPages::Composition, "E1",
         QStringLiteral("<ul><li class=\"hato\">C-vitamin 80 mg</li></ul><ul><li class=\"hato\">Vas 14 mg</li></ul>")},
        {ProductPages::Contraindications, "E1",
         QStringLiteral("<ul><li class=\"veszely\">Hemokromatózis</li><ul><li class=\"hato\">Vas</li></ul></ul>"
                        "<ul><li class=\"veszely\">Vesekő</li><ul><li class=\"hato\">C-vitamin</li></ul></ul>")},
        {ProductPages::Interactions, "E1",
         QStringLiteral("<ul><li><img src=\"") + res
             + QStringLiteral("/intLevel3.png\" width=\"24\" height=\"24\" align=\"absmiddle\"> C-vitamin &lt;-&gt; "
                              "Cink</li><ul><li class=\"kolcson\">A cink és a C-vitamin &lt;együtt&gt; "
                              "adható.<BR></li></ul></ul><ul><li><img src=\"")
             + res
             + QStringLiteral("/intLevel3.png\" width=\"24\" height=\"24\" align=\"absmiddle\"> Vas &lt;-&gt; "
                              "Kalcium</li><ul><li class=\"kolcson\">A kalcium csökkenti a vas "
                              "felszívódását.<BR></li></ul></ul>")},
    };
    for (const auto &c : cases) {
        const ProductPages::Page p = pages.build(c.kind, QString::fromLatin1(c.id), QStringLiteral("X"));
        EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        EXPECT_EQ(content(readFile(p.path)).trimmed(), c.body) << int(c.kind);
    }
}

TEST_F(ProductPagesTest, EffectsGroupByIndicationMostComponentsFirst)
{
    const ProductPages::Page p = pages.showEffects(QStringLiteral("E1"), QStringLiteral("Vasember Ferro"));
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    const QString body = content(readFile(p.path));
    // Immunműködés is reached by both components, Vörösvértestek by one.
    const qsizetype immune = body.indexOf(QStringLiteral(">Immunműködés<"));
    const qsizetype blood = body.indexOf(QStringLiteral(">Vörösvértestek<"));
    ASSERT_GE(immune, 0);
    ASSERT_GT(blood, immune);
    EXPECT_EQ(body.count(QStringLiteral("class=\"ind\"")), 2);
    EXPECT_TRUE(body.contains(QStringLiteral("<ul><li class=\"hato\">C-vitamin segíti az immunműködést</li><ul>"
                                             "<li class=\"hatas\">Immunerősítő hatás</li>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<li class=\"hatas\">Vérképző hatás</li><li class=\"hatas\">"
                                             "Fáradtság csökkentése</li>")));
    // Balanced list tags show the nesting is closed properly.
    EXPECT_EQ(body.count(QStringLiteral("<ul>")), body.count(QStringLiteral("</ul>")));
}

TEST_F(ProductPagesTest, EffectsTwiceAndTheWorkTableStaysOutOfTheFile)
{
    // Another product first, then the first again: the work table is made anew.
    ASSERT_GT(pages.showEffects(QStringLiteral("E2"), QStringLiteral("Napfény D3")).rows, 0);
    const ProductPages::Page again = pages.showEffects(QStringLiteral("E1"), QStringLiteral("Vasember Ferro"));
    EXPECT_TRUE(again.error.isEmpty()) << again.error.toStdString();
    // E1 has (1, 101) and (7, 101) with one effect each and (7, 201) with two effects, hence 4
    // rows; none of E2's rows must remain.
    EXPECT_EQ(again.rows, 4);
    EXPECT_FALSE(readFile(again.path).contains(QStringLiteral("D3 és immunrendszer")));

    // A separate read-only connection must find no etktemp table in the file's schema.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(fx.path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "select count(*) from sqlite_master where lower(name) = 'etktemp'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(other);
}

TEST_F(ProductPagesTest, EffectsOnAReadOnlyConnection)
{
    Database ro;
    ASSERT_TRUE(ro.open(fx.path, Database::ReadOnly)) << ro.lastError().toStdString();
    ProductPages readOnly(&ro);
    const ProductPages::Page p = readOnly.showEffects(QStringLiteral("E1"), QStringLiteral("Vasember Ferro"));
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    // The read-only connection yields the same four rows as the writable one.
    EXPECT_EQ(p.rows, 4);
}

TEST_F(ProductPagesTest, NoInformation)
{
    for (auto kind : {ProductPages::Composition, ProductPages::Contraindications, ProductPages::Interactions,
                      ProductPages::Effects}) {
        // E3 has no component, so every kind shows only its title and the no-information line.
        const ProductPages::Page p = pages.build(kind, QStringLiteral("E3"), QStringLiteral("Üres termék"));
        EXPECT_EQ(p.rows, 0);
        const QString html = readFile(p.path);
        EXPECT_TRUE(html.contains(QStringLiteral("Üres termék"))) << int(kind);
        EXPECT_EQ(content(html).trimmed(), QStringLiteral("<br><p><b><center>Nincs információ</center></b></p>"))
            << int(kind);
    }
}

TEST_F(ProductPagesTest, AFailedStatementKeepsTheTitle)
{
    // Without ETK_ATC_TORZS the composition statement fails: the error is set, yet the file still
    // holds the title and no no-information line.
    fx.exec(QStringLiteral("DROP TABLE ETK_ATC_TORZS"));
    const ProductPages::Page p = pages.showComposition(QStringLiteral("E1"), QStringLiteral("Vasember Ferro"));
    EXPECT_FALSE(p.error.isEmpty());
    const QString html = readFile(p.path);
    EXPECT_TRUE(html.contains(QStringLiteral("Vasember Ferro")));
    EXPECT_FALSE(html.contains(QStringLiteral("Nincs információ")));
}

} // namespace
