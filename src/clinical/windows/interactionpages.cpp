/*
 * Builds the interaction report pages and shows them. Each show method first does its slow work
 * (the engine query or writing the page) under a busy cursor, then passes the written page's path
 * to show(), which calls the replaceable page callback or falls back to the modal browser. The
 * constructor's four link handlers strip the argument with linkIdValue and ask the report for the
 * linked page. Because they are members, they stay registered exactly as long as the object lives.
 */
#include "clinical/windows/interactionpages.h"

#include "clinical/interactionengine.h"
#include "core/diary.h"
#include "shell/busycursor.h"
#include "shell/frmbrowser.h"

#include <QApplication>
#include <QMessageBox>

namespace tavrex {

QString linkIdValue(const QString &argument)
{
    // Only the first '=' splits. "id=42" gives "42", "a=b=c" gives "b=c", and "42" with no '=' is
    // returned whole.
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    return eq < 0 ? argument : argument.mid(eq + 1);
}

InteractionPages::InteractionPages(Database *db)
    : m_report(db),
      m_ingredient(QStringLiteral("QMTINGREDIENT"),
                   [this](const QString &arg) { return m_report.ingredientGroupPage(linkIdValue(arg)); }),
      m_products(QStringLiteral("PRODUCTLISTBYING"),
                 [this](const QString &arg) { return m_report.productsPage(linkIdValue(arg)); }),
      m_literature(QStringLiteral("INTERACTIONLITERATURE"),
                   [this](const QString &arg) { return m_report.literaturePage(linkIdValue(arg)); }),
      m_compound(QStringLiteral("INTCOMPOUNDLITERATURE"),
                 [this](const QString &arg) { return m_report.compoundLiteraturePage(linkIdValue(arg)); })
{
}

void InteractionPages::show(const QString &path, const QString &caption, int width, QWidget *parent)
{
    // An empty path opens no viewer and calls neither callback.
    if (path.isEmpty())
        return;
    // A page callback that has been set replaces the browser completely. Page 0 goes to
    // TfrmBrowser only on the fallback path.
    if (m_show)
        m_show(path, caption, width, parent);
    else
        TfrmBrowser::showPage(path, caption, 0, width, parent);
}

void InteractionPages::showResultPage(const QStringList &results, const QStringList &drugRecords, QWidget *parent)
{
    QString path;
    {
        // The busy cursor belongs to this inner block, so it is gone before show() opens a modal
        // viewer.
        const BusyCursor busy;
        path = m_report.writeResultPage(results, drugRecords);
    }
    show(path, InteractionReport::resultCaption(), InteractionReport::resultClientWidth, parent);
}

void InteractionPages::showSingleDrugPage(Query &rows, const QString &drugName, QWidget *parent)
{
    // Converts the query's rows with singleDrugRows and then uses the row-vector overload.
    showSingleDrugPage(singleDrugRows(rows), drugName, parent);
}

void InteractionPages::showSingleDrugPage(const QVector<SingleDrugRow> &rows, const QString &drugName,
                                          QWidget *parent)
{
    QString path;
    {
        const BusyCursor busy;
        path = m_report.writeSingleDrugPage(rows);
    }
    show(path, InteractionReport::singleDrugCaption(drugName), InteractionReport::singleDrugClientWidth, parent);
}

InteractionCheck InteractionPages::showInteractionCheck(InteractionEngine &engine, const QStringList &codes,
                                                       QWidget *parent)
{
    InteractionCheck check;
    {
        const BusyCursor busy;
        // Only the engine query runs under the busy cursor. showResultPage sets its own cursor for
        // writing the page.
        check = engine.getInteractions(codes);
    }
    // Each drug of the check becomes one record line on the result page, in the check's order.
    QStringList records;
    for (const DrugRecord &d : check.drugs)
        records << d.line();
    showResultPage(check.results, records, parent);
    // The caller gets the whole check even though its page has already been shown.
    return check;
}

void InteractionPages::showDrugInteractions(InteractionEngine &engine, const QString &code, const QString &drugName,
                                            QWidget *parent)
{
    DrugInteractions found;
    {
        const BusyCursor busy;
        found = engine.drugInteractions(code, drugName);
    }
    switch (found.status) {
    case DrugInteractions::NotInDrugMaster:
        if (m_message)
            m_message(found.message, parent);
        else
            QMessageBox::information(parent, QApplication::applicationDisplayName(), found.message);
        break;
    case DrugInteractions::Found:
        showSingleDrugPage(found.rows, drugName, parent);
        break;
    case DrugInteractions::Failed:
        // A failed query is only written to the diary, and the user sees no page or message.
        writeDiaryError(QStringLiteral("interactionReport.drugInteractions"), found.error);
        break;
    }
}

} // namespace tavrex
