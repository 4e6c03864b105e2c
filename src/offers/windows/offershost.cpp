/*
 * Keeps the one offers window and the one question dialog in function-local statics held by
 * QPointer. Each pointer turns null again once its object is deleted, so a later create call
 * builds a fresh one.
 */
#include "offers/windows/offershost.h"

#include "core/diary.h"
#include "offers/windows/frmorbalink.h"
#include "offers/windows/frmtpyesno.h"

#include <QPointer>

namespace tavrex {

namespace {
QPointer<TfrmOrbalink> &window()
{
    // A QPointer clears itself when the window is destroyed, however that happens, so
    // offersWindow() never returns a deleted window.
    static QPointer<TfrmOrbalink> w;
    return w;
}
QPointer<TfrmTpYesNo> &question()
{
    static QPointer<TfrmTpYesNo> q;
    return q;
}
} // namespace

TfrmOrbalink *offersWindow()
{
    return window().data();
}

TfrmOrbalink *createOffersWindow(QWidget *parent)
{
    // A second call returns the existing window, and its parent argument is ignored.
    if (window())
        return window();
    auto *w = new TfrmOrbalink(OrbalinkSession::Options(), parent);
    window() = w;
    OrbalinkSession &s = w->session();
    s.hooks.log = [](const QString &text) { writeDiary(text); };
    s.connector().user.clientSoftware = QStringLiteral("QMT_INFO");
    s.setLoginDefaults(QStringLiteral("QMT_INFO"), QString(), QString(), QString(), QString(), QString(), QString(),
                       QString(), QString(), QString());
    writeDiary(QStringLiteral("frmOrbalink.tpc.handleOfMessageReceiver = ") + s.receiverName());
    return w;
}

void closeOffersWindow()
{
    if (!window())
        return;
    // The client is told to end while the window, which owns the session, still exists.
    window()->session().closeClient();
    delete window().data();
}

TfrmTpYesNo *offersQuestion()
{
    return question().data();
}

void createOffersQuestion()
{
    if (!question())
        question() = new TfrmTpYesNo(QString());
}

void freeOffersQuestion()
{
    delete question().data();
}

} // namespace tavrex
