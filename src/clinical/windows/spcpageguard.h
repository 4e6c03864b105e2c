#pragma once
// Keeps an SPC page to the program's own files (clinical/spcpagepolicy.h):
// every request of the page that the policy refuses is blocked and kept in
// a list.
#include <QList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEnginePage;

namespace tavrex {

class SpcPageGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit SpcPageGuard(QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The addresses blocked so far (the last 100).
    QList<QUrl> blocked() const { return m_blocked; }

    // Puts a guard on the page and turns script, plug-ins and remote access
    // off in its settings.
    static SpcPageGuard *protect(QWebEnginePage *page);

private:
    QList<QUrl> m_blocked;
};

} // namespace tavrex
