#pragma once
// Shows the interaction pages and answers the local links between them:
// QMTINGREDIENT, PRODUCTLISTBYING, INTERACTIONLITERATURE and
// INTCOMPOUNDLITERATURE are registered with the dispatcher for as long as
// the object lives (the program keeps one for its whole run).
#include "clinical/interactionreport.h"
#include "core/locallink.h"

#include <functional>

class QWidget;

namespace tavrex {

class InteractionEngine;
struct InteractionCheck;

// The value of a link argument "id=" + value (all of it without "=").
QString linkIdValue(const QString &argument);

class InteractionPages {
public:
    explicit InteractionPages(Database *db = nullptr);
    InteractionPages(const InteractionPages &) = delete;
    InteractionPages &operator=(const InteractionPages &) = delete;

    InteractionReport &report() { return m_report; }

    // The result page of a list check in a new modal viewer.
    void showResultPage(const QStringList &results, const QStringList &drugRecords, QWidget *parent = nullptr);
    // The single-drug page in a new modal viewer.
    void showSingleDrugPage(Query &rows, const QString &drugName, QWidget *parent = nullptr);
    void showSingleDrugPage(const QVector<SingleDrugRow> &rows, const QString &drugName, QWidget *parent = nullptr);

    // The list check of the engine on the codes, then its result page.
    InteractionCheck showInteractionCheck(InteractionEngine &engine, const QStringList &codes,
                                          QWidget *parent = nullptr);
    // The single-drug query of the engine, then its page; a drug missing from
    // the drug master gets the engine's message instead.
    void showDrugInteractions(InteractionEngine &engine, const QString &code, const QString &drugName,
                              QWidget *parent = nullptr);

    // How a message is shown (an information box unless a test replaces it).
    using ShowMessage = std::function<void(const QString &text, QWidget *parent)>;
    void setShowMessage(ShowMessage show) { m_message = std::move(show); }

    // How a page is shown in a new viewer (path, caption, client width);
    // the modal page viewer unless a test replaces it.
    using ShowPage = std::function<void(const QString &path, const QString &caption, int clientWidth, QWidget *parent)>;
    void setShowPage(ShowPage show) { m_show = std::move(show); }

private:
    void show(const QString &path, const QString &caption, int width, QWidget *parent);

    InteractionReport m_report;
    ShowPage m_show;
    ShowMessage m_message;
    ScopedLocalLinkHandler m_ingredient;
    ScopedLocalLinkHandler m_products;
    ScopedLocalLinkHandler m_literature;
    ScopedLocalLinkHandler m_compound;
};

} // namespace tavrex
