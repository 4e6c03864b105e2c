// An SPC answer at the size ceiling shown by the viewer: fetched from a
// server in its own threads, read, rendered and written as the page. The peak
// resident memory above the answer itself is printed beside the answer's
// size and held to a few times that size.
#include "clinical/spcviewer.h"
#include "clinical/spcwebsource.h"
#include "core/appdirs.h"
#include "support/floodserver.h"
#include "support/httptestserver.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdio>

using namespace tavrex;
using namespace tavrex::test;

namespace {

qint64 statusKilobytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak over at the resident size of now.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A section document, as the service sends it: escaped inside the answer's
// only string, which makes it a fifth larger.
QByteArray answerOf(qint64 size)
{
    const QByteArray paragraph = "<p>A készítmény <b>naponta egyszer</b> adandó; vesebetegségben "
                                 "az adag felezendő (&lt;30 ml/perc). Étkezés után.</p>\n";
    QByteArray document = "<SPC drugId=\"210000001\">";
    for (int i = 0; document.size() < size; ++i) {
        document += "<section sectionID=\"" + QByteArray::number(i) + "\" sectionHeader=\"" + QByteArray::number(i)
                    + ". fejezet\"><htmlContent>";
        for (int k = 0; k < 40; ++k)
            document += paragraph;
        document += "</htmlContent></section>";
    }
    document += "</SPC>";
    const QByteArray escaped = QString::fromUtf8(document).toHtmlEscaped().toUtf8();
    return envelope("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return>" + escaped
                    + "</ns1:return></ns1:getXMLDrugSPCResponse>");
}

} // namespace

TEST(SpcMemory, AnAnswerAtTheCeilingIsShownWithinAFewTimesItsSize)
{
    setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
    const QByteArray answer = answerOf(SpcWebFetch::DefaultMaxReplyBytes * 3 / 4);
    ASSERT_LE(answer.size(), SpcWebFetch::DefaultMaxReplyBytes);
    FloodServer server("/nothing");
    server.setAnswer("/qmt_ws/wsdl/DrugSPC.wsdl",
                     "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                     "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"><service name=\"DrugSPCService\">"
                     "<port name=\"p\"><soap:address location=\"/qmt_ws/services/DrugSPC\"/></port></service>"
                     "</definitions>");
    server.setAnswer("/qmt_ws/services/DrugSPC", answer);
    SpcViewer viewer;
    viewer.setSettingsSource([&] {
        WebServiceSettings s;
        s.host = server.base();
        s.timeoutMs = 60000;
        return s;
    });
    QSignalSpy shown(&viewer, &SpcViewer::pageReady);
    QSignalSpy fetched(&viewer, &SpcViewer::fetched);
    if (!resetPeak())
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    const qint64 before = statusKilobytes("VmRSS:");

    viewer.showSpc(QStringLiteral("210000001"));
    ASSERT_TRUE(fetched.wait(120000));
    const qint64 peak = statusKilobytes("VmHWM:") - before;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_GT(QFileInfo(shown.first().first().toString()).size(), answer.size() / 2);

    const qint64 answerKb = answer.size() / 1024;
    std::printf("SPC answer of %lld KB shown: peak resident memory above it %lld KB (%.1f times the answer)\n",
                (long long)answerKb, (long long)peak, double(peak) / double(answerKb));
    EXPECT_LT(peak, 6 * answerKb);
}
