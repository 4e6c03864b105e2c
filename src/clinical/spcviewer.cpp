#include "clinical/spcviewer.h"

#include "clinical/spcdocument.h"
#include "clinical/spclocalsource.h"
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/pagecommands.h"
#include "core/pagetemplate.h"

#include <QFileInfo>

#include <utility>

namespace tavrex {

SpcViewer::SpcViewer(QObject *parent)
    : QObject(parent)
    , m_settingsSource([] { return WebServiceSettings::fromUserSettings(); })
{
}

SpcViewer::~SpcViewer() = default;

void SpcViewer::showSpc(const QString &code)
{
    if (isWholeHtmlPage(code)) {
        display(code);
        return;
    }
    const SpcRequest request = parseSpcRequest(code);
    // A viewer opened on chapters (the pregnancy, breast-feeding and driving
    // cells) still needs the whole document: every chapter button reads it.
    // It starts on the chapters asked for.
    if (request.section != QLatin1String("all") && request.section != QLatin1String("99")) {
        fetchFromWebService(request.ttt, QStringLiteral("all"));
        m_startChapters = request.section;
        return;
    }
    fetchFromWebService(request.ttt, request.section);
}

void SpcViewer::fetchFromWebService(const QString &ttt, const QString &section)
{
    delete m_fetch;
    m_fetch = new SpcWebFetch(m_settingsSource(), this);
    m_section = section;
    m_startChapters.clear();
    connect(m_fetch, &SpcWebFetch::waiting, this, [this] { showStatus(SpcWaitPage); });
    connect(m_fetch, &SpcWebFetch::finished, this, &SpcViewer::onFetched);
    m_fetch->start(ttt, section);
}

void SpcViewer::onFetched(const SpcWebResult &result)
{
    if (m_fetch)
        m_fetch->deleteLater();
    m_fetch = nullptr;
    switch (result.kind) {
    case SpcWebResult::Unreachable:
        writeDiary(QStringLiteral("loadSPC_byWebService > ") + result.message);
        showStatus(SpcNoNetPage);
        Q_EMIT fetched(QString());
        return;
    case SpcWebResult::NoData:
        showStatus(SpcUnknownPage);
        Q_EMIT fetched(QString());
        return;
    case SpcWebResult::Failed:
        writeDiary(QStringLiteral("loadSPC_byWebService > ") + result.message);
        showStatus(SpcNoReplyPage);
        Q_EMIT fetched(QString());
        return;
    case SpcWebResult::Document:
        break;
    }
    m_buffer = result.text;
    const bool whole = m_section == QLatin1String("99");
    bool rendered = false;
    const QString html = whole ? m_buffer : renderSpcDocument(m_buffer, &rendered);
    const QString start = std::exchange(m_startChapters, QString());
    if (start.isEmpty() || !showChapters(start)) {
        // Every chapter is the rendering at hand: an answer may be tens of
        // megabytes, so it is not rendered twice.
        if (whole)
            showChapters(QStringLiteral("all"));
        else if (!m_buffer.isEmpty())
            showRendered(html, rendered);
    }
    Q_EMIT fetched(html);
}

void SpcViewer::showFromLocal(const QString &ttt, const QString &spcDatabasePath)
{
    const LocalSpc spc = loadLocalSpc(m_db ? m_db : sharedConnection(), ttt,
                                      spcDatabasePath.isEmpty() ? localSpcDatabasePath() : spcDatabasePath);
    if (spc.document.isEmpty()) {
        showSpc(spc.messagePage);
        return;
    }
    m_buffer = spc.document;
    showChapters(QStringLiteral("all"));
}

bool SpcViewer::showChapters(const QString &sectionList)
{
    if (m_buffer.isEmpty())
        return false;
    bool rendered = false;
    const QString html = renderSpcChapters(m_buffer, sectionList, &rendered);
    return showRendered(html, rendered);
}

bool SpcViewer::showRendered(const QString &html, bool rendered)
{
    if (rendered)
        Q_EMIT sectionRendered();
    if (html.isEmpty())
        return false;
    display(html);
    return true;
}

void SpcViewer::display(const QString &html)
{
    // The byte-order mark tells the browser the file is UTF-8 without
    // touching the markup (a whole page is shown as it came).
    // The SPC came from outside: its page runs no command, wherever it is shown.
    setOutsidePageCommands(SpcPageFile, {});
    const QString path = writePageWithBom(SpcPageFile, html);
    if (path.isEmpty()) {
        writeDiary(QStringLiteral("error.showSPC > the page file cannot be written: ") + pagePath(SpcPageFile));
        return;
    }
    Q_EMIT pageReady(path);
}

void SpcViewer::showStatus(QLatin1StringView page)
{
    const QString path = programDir() + QStringLiteral("html/") + page;
    if (QFileInfo(path).isFile())
        Q_EMIT statusPage(path);
}

} // namespace tavrex
