#include "core/appdirs.h"
#include "core/diary.h"
#include "core/locallink.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace tavrex;

namespace {

QString diaryText()
{
    QFile f(diaryFileFor(QDateTime::currentDateTime()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(LocalLinkMarker, FindsMarkerWithEitherSeparatorAndAnyCase)
{
    struct Case
    {
        QString target;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"C:\\x\\TEMP\\localLink\\showSPC\\id=77", QString("showSPC\\id=77")},
        {"file:///tmp/x/localLink/showSPC/id=77", QString("showSPC/id=77")},
        {"  file:///tmp/x/LOCALLINK/gpUpdate/12  ", QString("gpUpdate/12")},
        {"file:///localLink/law/rend_id=5", QString("law/rend_id=5")},
        {"/tmp/x/localLink\\mixed/arg", QString("mixed/arg")},
        {"file:///tmp/x/localLinkX/a/b", std::nullopt},
        {"localLink/noLeadingSeparator", std::nullopt},
        {"http://example.org/page.htm", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(localLinkText(c.target), c.text) << c.target.toStdString();
        EXPECT_FALSE(localFormText(c.target).has_value()) << c.target.toStdString();
    }
    EXPECT_EQ(localFormText("file:///tmp/localform/erasePic_0_.htm?formKind=erasePic"),
              QString("erasePic_0_.htm?formKind=erasePic"));
    EXPECT_EQ(localFormText("C:\\TEMP\\LocalForm\\picKind_3_.htm"), QString("picKind_3_.htm"));
}

TEST(LocalLinkMarker, TargetTextIsDecodedUrl)
{
    const QUrl base = QUrl::fromLocalFile("/tmp/Tavrex/TEMP/page.htm");
    EXPECT_EQ(navigationTargetText(base.resolved(QUrl("localLink/showSPC/id=77"))),
              QString("/tmp/Tavrex/TEMP/localLink/showSPC/id=77"));
    EXPECT_EQ(navigationTargetText(QUrl("file:///tmp/localLink/x/a%7Cb%20c%C3%A1#d")),
              QString("file:///tmp/localLink/x/a|b cá#d"));
}

TEST(LocalLinkParse, CommandAndArgument)
{
    struct Case
    {
        QString text, command, argument;
    };
    const Case cases[] = {
        {"showSPC\\id=77", "SHOWSPC", "id=77"},
        {"gpUpdate\\12", "GPUPDATE", "12"},
        {"fullMML/", "FULLMML", ""},
        {" law /rend_id=5", "LAW", "rend_id=5"},
        {"x/a|b#c", "X", "a\r\nb" "c"},
        {"msdArticle/ch1.htm+bno=A01", "MSDARTICLE", "ch1.htm+bno=A01"},
        // Only the first separator splits; the rest belongs to the argument.
        {"cmd/a/b\\c", "CMD", "a/b\\c"},
        {"cmd\\a/b", "CMD", "a/b"},
        // No separator: no command, the whole text is the argument.
        {"justText", "", "justText"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const LocalLink link = parseLocalLink(c.text);
        EXPECT_EQ(link.command, c.command) << c.text.toStdString();
        EXPECT_EQ(link.argument, c.argument) << c.text.toStdString();
    }
}

TEST(LocalFormIndex, TakesTheNumberBetweenUnderscores)
{
    EXPECT_EQ(localFormIndex("erasePic_0_.htm"), 0);
    EXPECT_EQ(localFormIndex("drugForma_13_.htm?formKind=setDrugForm&qmtid=1"), 13);
    EXPECT_EQ(localFormIndex("7"), 7);
    EXPECT_EQ(localFormIndex("kind_x_.htm"), std::nullopt);
    EXPECT_EQ(localFormIndex("kind_-1_.htm"), std::nullopt);
    EXPECT_EQ(localFormIndex(""), std::nullopt);
}

TEST(LocalLinkHref, ArgumentSurvivesUrlResolution)
{
    const QUrl base = QUrl::fromLocalFile("/tmp/Tavrex/TEMP/page.htm");
    const QString arguments[] = {
        "id=77",
        "",
        "../../etc/passwd",
        "...",
        "a/b\\c?d=e&f",
        "say \"hi\" <b>x</b> 'q'",
        "árvíztűrő tükörfúrógép 50%",
        QString(3000, 'z'),
    };
    for (const QString &arg : arguments) {
        const QString href = localLinkHref("echo", arg);
        EXPECT_FALSE(href.contains('"') || href.contains('\'') || href.contains('<'))
            << href.toStdString();
        const QUrl resolved = base.resolved(QUrl(href));
        const auto text = localLinkText(navigationTargetText(resolved));
        ASSERT_TRUE(text.has_value()) << href.toStdString();
        const LocalLink link = parseLocalLink(*text);
        EXPECT_EQ(link.command, QString("ECHO"));
        EXPECT_EQ(link.argument, arg);
    }
}

TEST(LocalLinkHref, DotSegmentsStayInsideTheLocalLinkFolder)
{
    const QUrl base = QUrl::fromLocalFile("/tmp/Tavrex/TEMP/page.htm");
    const auto dot = localLinkText(navigationTargetText(base.resolved(QUrl(localLinkHref("echo", ".")))));
    ASSERT_TRUE(dot.has_value());
    EXPECT_EQ(parseLocalLink(*dot).command, QString("ECHO"));
    EXPECT_EQ(parseLocalLink(*dot).argument, QString());
    const auto dots = localLinkText(navigationTargetText(base.resolved(QUrl(localLinkHref("echo", "..")))));
    ASSERT_TRUE(dots.has_value());
    EXPECT_EQ(parseLocalLink(*dots).command, QString());
}

TEST(LocalLinkDispatcher, CallsHandlerByCommandInAnyCase)
{
    QStringList seen;
    ScopedLocalLinkHandler h("qmtIngredient", [&](const QString &arg) {
        seen << arg;
        return tempDir() + "ingredient.htm";
    });
    auto &d = LocalLinkDispatcher::instance();
    EXPECT_EQ(d.run("QMTINGREDIENT/id=5"), tempDir() + "ingredient.htm");
    EXPECT_EQ(d.run("qmtingredient\\a|b#c"), tempDir() + "ingredient.htm");
    EXPECT_EQ(seen, QStringList({"id=5", "a\r\nbc"}));
    // Unknown commands and text without a command do nothing.
    EXPECT_EQ(d.run("noSuchCommand/x"), QString());
    EXPECT_EQ(d.run("qmtIngredient"), QString());
    EXPECT_EQ(seen.size(), 2);
}

TEST(LocalLinkDispatcher, ScopedHandlerRemovesOnlyItsOwnRegistration)
{
    auto &d = LocalLinkDispatcher::instance();
    {
        ScopedLocalLinkHandler first("law", [](const QString &) { return QString("first"); });
        {
            ScopedLocalLinkHandler second("LAW", [](const QString &) { return QString("second"); });
            EXPECT_EQ(d.run("law/1"), QString("second"));
            ScopedLocalLinkHandler moved(std::move(second));
            EXPECT_EQ(d.run("law/1"), QString("second"));
        }
        // The later registration went away; the earlier one had been replaced
        // and is not brought back, but its own removal must not hit others.
        EXPECT_FALSE(d.hasHandler("law"));
        ScopedLocalLinkHandler third("law", [](const QString &) { return QString("third"); });
        first = ScopedLocalLinkHandler();
        EXPECT_EQ(d.run("law/1"), QString("third"));
    }
    EXPECT_FALSE(d.hasHandler("law"));
}

TEST(LocalLinkDispatcher, HandlerErrorGoesToDiaryAndGivesNoPage)
{
    ScopedLocalLinkHandler h("labor", [](const QString &) -> QString {
        throw std::runtime_error("no such test");
    });
    EXPECT_EQ(LocalLinkDispatcher::instance().run("labor/12|x"), QString());
    EXPECT_TRUE(diaryText().contains("error.navigateToLocalLink (url = 12|x) > no such test"))
        << diaryText().toStdString();
}

TEST(LocalLinkDispatcher, BadArgumentsReachHandlerAsPlainText)
{
    QString got;
    ScopedLocalLinkHandler h("echo", [&](const QString &arg) {
        got = arg;
        return QString();
    });
    const QString arguments[] = {"", "../../etc/passwd", "..\\..\\x", "\"'<script>alert(1)</script>",
                                 QString(100000, 'a')};
    for (const QString &arg : arguments) {
        got = "unset";
        EXPECT_EQ(LocalLinkDispatcher::instance().run("echo/" + arg), QString());
        EXPECT_EQ(got, arg);
    }
}

TEST(LocalFormDispatcher, DispatchesByFormKind)
{
    LocalFormValues got;
    auto &d = LocalLinkDispatcher::instance();
    const quint64 ticket = d.setFormHandler("erasePic", [&](const LocalFormValues &v) {
        got = v;
        return QString("page.htm");
    });
    LocalFormValues values{{"formKind", "erasePic"}, {"qmtid", "1234567890123"}, {"picType", "pic_doboz"}};
    EXPECT_EQ(d.runForm(values), QString("page.htm"));
    EXPECT_EQ(got, values);

    got.clear();
    EXPECT_EQ(d.runForm({{"formKind", "somethingElse"}, {"qmtid", "1"}}), QString());
    EXPECT_EQ(d.runForm({{"qmtid", "1"}}), QString());
    EXPECT_TRUE(got.isEmpty());
    d.removeFormHandler("erasePic", ticket);
    EXPECT_FALSE(d.hasFormHandler("erasePic"));
}

TEST(LocalFormDispatcher, HandlerErrorGoesToDiary)
{
    auto &d = LocalLinkDispatcher::instance();
    const quint64 ticket = d.setFormHandler("picKind", [](const LocalFormValues &) -> QString {
        throw std::runtime_error("update failed");
    });
    EXPECT_EQ(d.runForm({{"formKind", "picKind"}}), QString());
    EXPECT_TRUE(diaryText().contains("error.localForm (formKind = picKind) > update failed"));
    d.removeFormHandler("picKind", ticket);
}

TEST(LocalLinkOrigin, CommandsOnlyFromOwnFilePages)
{
    QTemporaryDir pages;
    QTemporaryDir elsewhere;
    const QStringList folders{pages.path()};
    const QUrl own = QUrl::fromLocalFile(pages.filePath(QStringLiteral("drug.htm")));
    const QUrl ownLink = QUrl::fromLocalFile(pages.filePath(QStringLiteral("localLink/showSPC/id=1")));
    const QUrl rootLink = QUrl::fromLocalFile(QStringLiteral("/localLink/law/rend_id=5"));
    struct Case {
        const char *name;
        QUrl target;
        QUrl page;
        bool programNavigation;
        bool allowed;
    };
    const QList<Case> cases = {
        {"own page, link beside it", ownLink, own, false, true},
        {"own page, link from the root", rootLink, own, false, true},
        {"own page in a subfolder", ownLink, QUrl::fromLocalFile(pages.filePath(QStringLiteral("sub/p.htm"))), false, true},
        {"https page, https link", QUrl(QStringLiteral("https://evil.example/localLink/showSPC/id=1")),
         QUrl(QStringLiteral("https://evil.example/p.htm")), false, false},
        {"https page, file link", ownLink, QUrl(QStringLiteral("https://evil.example/p.htm")), false, false},
        {"http page", ownLink, QUrl(QStringLiteral("http://127.0.0.1:8080/p.htm")), false, false},
        {"own page, remote link", QUrl(QStringLiteral("https://evil.example/localLink/x/1")), own, false, false},
        {"file page outside the page folders", ownLink,
         QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("p.htm"))), false, false},
        {"folder name as a prefix only", ownLink, QUrl::fromLocalFile(pages.path() + QStringLiteral("x/p.htm")), false, false},
        {"climbing out of the folder", ownLink,
         QUrl::fromLocalFile(pages.path() + QStringLiteral("/../p.htm")), false, false},
        {"remote file share", ownLink, QUrl(QStringLiteral("file://server/share/p.htm")), false, false},
        {"data page", ownLink, QUrl(QStringLiteral("data:text/html,x")), false, false},
        {"the program's own navigation", ownLink, QUrl(QStringLiteral("https://evil.example/")), true, true},
        {"the program's own navigation to a remote link", QUrl(QStringLiteral("https://x/localLink/a/b")), QUrl(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localCommandAllowed(c.target, c.page, c.programNavigation, folders), c.allowed);
    }
}
