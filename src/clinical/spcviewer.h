#pragma once
// What an SPC viewer window does, without the window: it asks one of the
// two sources, keeps the last section document it received (the chapter
// buttons read it), renders the whole document or chosen chapters into the
// page file and says which page to show. The window (TfrmShowSPC) shows the
// pages this object names.
#include "clinical/spcwebsource.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tavrex {

class Database;

// The page file every viewer writes its page into, in tempDir().
inline constexpr QLatin1StringView SpcPageFile{"lastSPC.htm"};
// The status pages of the "html" folder.
inline constexpr QLatin1StringView SpcWaitPage{"waitSPC.htm"};
inline constexpr QLatin1StringView SpcNoNetPage{"nonetSPC.htm"};
inline constexpr QLatin1StringView SpcUnknownPage{"unknownSPC.htm"};
inline constexpr QLatin1StringView SpcNoReplyPage{"noreplySPC.htm"};

class SpcViewer : public QObject {
    Q_OBJECT
public:
    explicit SpcViewer(QObject *parent = nullptr);
    ~SpcViewer() override;

    // Where the web source's settings and the reference database come from
    // (the user settings and the shared connection unless replaced).
    void setSettingsSource(std::function<WebServiceSettings()> source) { m_settingsSource = std::move(source); }
    void setDatabase(Database *db) { m_db = db; }

    // Show SPC: a whole page (see isWholeHtmlPage) is shown as it is;
    // otherwise the SPC of "TTT" or "TTT=chapters" is asked from the web
    // service, whole, and shown from the chapters given.
    void showSpc(const QString &code);
    // The web-service fetch of a section ("all" for the whole SPC). The
    // result comes with fetched().
    void fetchFromWebService(const QString &ttt, const QString &section);
    // The SPC of a TTT code from the local SPC database (at once).
    void showFromLocal(const QString &ttt, const QString &spcDatabasePath = {});
    // A chapter button: "all" or ids joined by "+". False when nothing was
    // shown (no document yet, or none of the chapters in it).
    bool showChapters(const QString &sectionList);

    QString documentBuffer() const { return m_buffer; }
    // Replaces the document the chapter buttons read (a marked page, say).
    void setDocumentBuffer(const QString &document) { m_buffer = document; }
    bool isFetching() const { return m_fetch && m_fetch->isRunning(); }

Q_SIGNALS:
    // Show this page file (the rendered SPC or a message page).
    void pageReady(const QString &path);
    // Show this status page of the "html" folder.
    void statusPage(const QString &path);
    // A section was rendered: the hint line above the buttons appears.
    void sectionRendered();
    // A web fetch ended: the rendered page ("" when a status page was shown
    // instead); for section "99" the reply as it came.
    void fetched(const QString &html);

private:
    void onFetched(const SpcWebResult &result);
    void showStatus(QLatin1StringView page);
    // Shows a rendering (telling whether a section gave output); false when
    // it is empty.
    bool showRendered(const QString &html, bool rendered);
    void display(const QString &html);

    std::function<WebServiceSettings()> m_settingsSource;
    Database *m_db = nullptr;
    QPointer<SpcWebFetch> m_fetch;
    QString m_section;
    // The chapters a viewer opened on one chapter starts with.
    QString m_startChapters;
    QString m_buffer;
};

} // namespace tavrex
