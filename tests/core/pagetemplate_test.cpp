#include "core/appdirs.h"
#include "core/pagetemplate.h"
#include "core/proxysettings.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

struct ProgramDirGuard
{
    explicit ProgramDirGuard(const QString &dir) { setProgramDir(dir); }
    ~ProgramDirGuard() { setProgramDir(QString()); }
};

} // namespace

TEST(PageTemplate, FillsEveryOccurrenceWithoutRegardToCase)
{
    PageTemplate t("<h1>#TITLE#</h1><p>#title#</p><a href=\"#Link#\">#Title#</a>#unknown#");
    t.set("title", "Aspirin & co").setMarkup("LINK", "localLink/law/rend_id=1");
    EXPECT_EQ(t.html(), QString("<h1>Aspirin &amp; co</h1><p>Aspirin &amp; co</p>"
                                "<a href=\"localLink/law/rend_id=1\">Aspirin &amp; co</a>#unknown#"));
}

TEST(PageTemplate, TextIsEscapedAndNeverReadAsPlaceholder)
{
    PageTemplate t("<td title=\"#A#\">#B#</td><i>#C#</i>");
    t.set("a", "\"><script>x()</script>").set("b", "#C# and 'q'").set("c", "c-value");
    EXPECT_EQ(t.html(), QString("<td title=\"&quot;&gt;&lt;script&gt;x()&lt;/script&gt;\">"
                                "#C# and &#39;q&#39;</td><i>c-value</i>"));
    // Hash signs of colours and entities around placeholders do not confuse it.
    PageTemplate colours("<font color=#FF0000>#X#</font>&#336;#x#");
    colours.set("x", "1");
    EXPECT_EQ(colours.html(), QString("<font color=#FF0000>1</font>&#336;1"));
}

TEST(PageTemplate, ImageLocatorPointsIntoResAndRepairsDoubledPrefix)
{
    ProgramDirGuard dir("/opt/tavrex");
    EXPECT_EQ(imageLocator(), QString("file:///opt/tavrex/res"));
    PageTemplate t("<img src=\"#imageLocator#/cellBk.png\"><img src=\"file://#IMAGELOCATOR#/a.png\">");
    EXPECT_EQ(t.html(), QString("<img src=\"file:///opt/tavrex/res/cellBk.png\">"
                                "<img src=\"file:///opt/tavrex/res/a.png\">"));
    EXPECT_EQ(applyImageLocator("x file://file://file://y #imagelocator#"),
              QString("x file://y file:///opt/tavrex/res"));
}

TEST(PageTemplate, SavesUnderFixedNameInTempDirOnly)
{
    PageTemplate t("<p>#v#</p>");
    t.set("v", "árvíztűrő");
    const QString path = t.save("userIntro.htm");
    EXPECT_EQ(path, tempDir() + "userIntro.htm");
    EXPECT_EQ(readFile(path), QString("<p>árvíztűrő</p>"));
    // The next page of the same kind replaces it.
    EXPECT_EQ(writePage("userIntro.htm", "second"), path);
    EXPECT_EQ(readFile(path), QString("second"));

    const QString outside = QDir::cleanPath(tempDir() + "../escaped.htm");
    for (const QString &bad : {QString("../escaped.htm"), QString("..\\escaped.htm"),
                               QString("sub/x.htm"), QString(".."), QString(), outside}) {
        EXPECT_EQ(writePage(bad, "x"), QString()) << bad.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST(PageTemplate, ReadsTemplateFilesRelativeToProgramDir)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/res");
    QFile f(dir.path() + "/res/page.htm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("<b>#NAME#</b> é").toUtf8());
    f.close();
    ProgramDirGuard guard(dir.path());
    EXPECT_EQ(PageTemplate::fromFile("res/page.htm").set("name", "x<y").html(), QString("<b>x&lt;y</b> é"));
    EXPECT_EQ(readTemplateFile("res/missing.htm"), QString());
}

TEST(ProxySettings, OnlyAppliedForWebTargetsWhenSwitchedOn)
{
    const QNetworkProxy before(QNetworkProxy::NoProxy);
    QNetworkProxy::setApplicationProxy(before);

    ProxySettings off;
    off.server = "proxy.local";
    off.port = 8080;
    EXPECT_FALSE(applyProxyForTarget("http://example.org/", off));
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    ProxySettings on = off;
    on.use = true;
    EXPECT_FALSE(applyProxyForTarget("file:///tmp/page.htm", on));
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    ProxySettings noServer = on;
    noServer.server = "  ";
    EXPECT_FALSE(applyProxyForTarget("https://example.org/", noServer));
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    EXPECT_TRUE(applyProxyForTarget("HTTPS://example.org/", on));
    QNetworkProxy p = QNetworkProxy::applicationProxy();
    EXPECT_EQ(p.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(p.hostName(), QString("proxy.local"));
    EXPECT_EQ(p.port(), 8080);
    EXPECT_TRUE(p.user().isEmpty());
    EXPECT_TRUE(p.password().isEmpty());

    on.user = "doc";
    on.password = "s3cret";
    EXPECT_TRUE(applyProxyForTarget("http://example.org/", on));
    p = QNetworkProxy::applicationProxy();
    EXPECT_EQ(p.user(), QString("doc"));
    EXPECT_EQ(p.password(), QString("s3cret"));
    QNetworkProxy::setApplicationProxy(before);
}

TEST(ProxySettings, ReadFromTheUserSettings)
{
    QTemporaryDir dir;
    ProgramDirGuard guard(dir.path());
    EXPECT_FALSE(readProxySettings().use);
    writeUserBool("UseProxy", true);
    writeUserString("ProxyServer", "proxy.local");
    writeUserInt("ProxyPort", 3128);
    writeUserString("ProxyUser", "doc");
    writeUserString("ProxyPassw", "pw");
    const ProxySettings s = readProxySettings();
    EXPECT_TRUE(s.use);
    EXPECT_EQ(s.server, QString("proxy.local"));
    EXPECT_EQ(s.port, 3128);
    EXPECT_EQ(s.user, QString("doc"));
    EXPECT_EQ(s.password, QString("pw"));
    writeUserString("ProxyPassw", "");
}
