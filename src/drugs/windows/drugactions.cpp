/*
 * Carries out the drug window's actions on the current row of DrugSearch's list query. Each action
 * reads fields through rowValue and checks them. It then asks the window for something through a
 * Ui hook or calls another module through drugHandOvers(), and every hook is tested before it is
 * called and skipped when unset. The interaction list m_list collects packs by QMT_ID, tells the
 * window of each change through interactionListChanged, and hands its ids to InteractionPages for
 * the check. Detail pages are written to files by WadaPage and HerbPage and then opened through
 * showPage.
 */
#include "drugs/windows/drugactions.h"

#include "clinical/interactionengine.h"
#include "clinical/windows/interactionpages.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "core/usagestats.h"
#include "drugs/drugsearch.h"
#include "drugs/handovers.h"
#include "drugs/wadapage.h"
#include "services/webservices.h"

#include <QCoreApplication>
#include <QUrl>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    // Translated in the TfrmGy context, so these texts share the window's translations.
    return QCoreApplication::translate("TfrmGy", text);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

DrugActions::DrugActions(DrugSearch &search, InteractionEngine &engine, InteractionPages &pages, Database *db)
    : m_search(search), m_engine(engine), m_pages(pages), m_db(db)
{
}

bool DrugActions::loadHerbs()
{
    // m_db when set, the shared connection otherwise, the same choice every query in this class
    // makes.
    return m_herbs.load(m_db ? m_db : sharedConnection());
}

QWidget *DrugActions::parentWidget() const
{
    // With no parent hook the viewers get nullptr.
    return m_ui.parent ? m_ui.parent() : nullptr;
}

QString DrugActions::rowValue(const QString &field) const
{
    const Query &q = m_search.qGy();
    // A closed, empty or unpositioned query, or an unknown field, gives "" instead of an error;
    // the actions treat "" as no pack selected.
    if (!q.isOpen() || q.eof() || q.recNo() < 0 || !q.hasField(field))
        return {};
    return q.asString(field);
}

// ---- statements and texts -------------------------------------------------------------

QString DrugActions::substituteStatement(const QString &group)
{
    // The list's head statement narrowed to one equivalence group, followed by the usual order
    // clause; the group goes in through quotedStr.
    return DrugSearch::headStatement() + QStringLiteral("\n AND EGYENCSOPID = ") + quotedStr(group)
           + QLatin1Char('\n') + DrugSearch::orderClause();
}

QString DrugActions::spcTttStatement(const QString &alkId)
{
    return QStringLiteral("select TTT_OEP from GY_GYOGYSZER where ALK_ID = ") + quotedStr(alkId);
}

QString DrugActions::aidSpcAddress(const QString &ttt)
{
    // The host comes from the user's settings, falling back to the built-in default. The TTT code
    // is percent-encoded into the file name, giving host + "/qmt_files/GYSE/" + code + "_0.html".
    const QString host = readUserString(QString(WebServiceHostSetting), QString(WebServiceHostDefault));
    return host + QStringLiteral("/qmt_files/GYSE/") + QString::fromLatin1(QUrl::toPercentEncoding(ttt))
           + QStringLiteral("_0.html");
}

QString DrugActions::aidSpcFallback()
{
    return programDir() + QStringLiteral("html/Gyse404.htm");
}

QStringList DrugActions::interactionButtonLines(bool showB300)
{
    // Each line is caption|image|action; the first two also carry a fourth field "T", and the
    // patient-log line is added only when showB300 is set.
    QStringList lines{tr("Készítmény hozzáadása") + QStringLiteral("|addDrugs.bmp|actAddDrugs|T"),
                      tr("Vizsgál") + QStringLiteral("|process.bmp|actDoInteraction|T")};
    if (showB300)
        lines << tr("Betegforgalmi napló vizsgálata") + QStringLiteral("|b300.bmp|actB300");
    return lines;
}

QString DrugActions::noSubstituteText()
{
    return tr("A kiválasztott készítménnyel egyetlen másik gyógyszer sem egyenértékű.");
}

QString DrugActions::selectPackFirstText()
{
    return tr("Előbb ki kell választani egy készítményt.");
}

QString DrugActions::noDrugSelectedText()
{
    return tr("Nincs kiválasztott gyógyszer!") + QLatin1Char('\n')
           + tr("A gyógyszerkereső használatával keresse meg a vizsgálandó készítményt, majd kattintson ismét erre a "
                "gombra!");
}

QString DrugActions::alreadyListedText()
{
    return tr("Ez a készítmény már szerepel a listában!") + QLatin1Char('\n')
           + tr("Ha további készítményeket szeretne hozzáadni a listához, akkor jelölje ki a készítményt a "
                "táblázatból, majd kattintson ismét erre a gombra!")
           + QStringLiteral("\n\n") + tr("A kölcsönhatásvizsgálatot bármikor elvégezheti, ha kattint a táblázat fölötti ")
           + quoted(tr("vizsgál")) + tr(" gombon.");
}

QString DrugActions::tooFewDrugsText()
{
    return tr("Legalább két gyógyszert fel kell venni a listára a kölcsönhatásvizsgálathoz.") + QLatin1Char('\n')
           + tr("Használja a keresőfunkciókat a gyógyszer kiválasztásához, majd kattintson a ")
           + quoted(tr("Készítmény hozzáadása")) + tr(" gombra.");
}

QString DrugActions::noLineSelectedText()
{
    return tr("Nem választott ki egyetlen sort sem a listából.");
}

QString DrugActions::aidSpcCaption()
{
    return tr("Alkalmazási előírat megtekintése");
}

// ---- tiles ------------------------------------------------------------------------------

void DrugActions::actShowSpc()
{
    try {
        // While the aid grid is showing, the SPC is a web page found by the row's TTT, with
        // Gyse404.htm as the page shown if it cannot load; this path counts no use.
        if (m_search.aidGridVisible()) {
            if (m_ui.showPage)
                m_ui.showPage(aidSpcAddress(rowValue(QStringLiteral("TTT"))), aidSpcCaption(), 750, aidSpcFallback());
            return;
        }
        const QString key = rowValue(QStringLiteral("TTT_OEP"));
        // Otherwise the SPC hand-over opens it by TTT_OEP with the local-SPC setting; the use is
        // counted and the view recorded even when no hand-over is set.
        if (const auto &show = drugHandOvers().showSpc)
            show(key, readUserBool(QString(settingkeys::LocalAlkel), settingkeys::LocalAlkelDefault), parentWidget());
        countFeatureUse(QStringLiteral("ShowSpc"));
        recordSpcView(key);
    } catch (...) {
        // An SPC that cannot be shown shows nothing.
    }
}

void DrugActions::actHelyettes()
{
    countFeatureUse(QStringLiteral("helyettes"));
    const QString group = rowValue(QStringLiteral("EGYENCSOPID")).trimmed();
    bool ok = false;
    // A group that is not a number, or is 0, means no equivalent packs: "" and "0" both give the
    // no-substitute box without running a query.
    const qlonglong number = group.toLongLong(&ok);
    if (!ok || number == 0) {
        if (m_ui.information)
            m_ui.information(noSubstituteText());
        return;
    }
    // The name is read before the query is reopened, because the new statement replaces the
    // current row.
    const QString name = rowValue(QStringLiteral("GY_NEV"));
    // The current statement is saved before the substitute statement replaces it.
    m_search.savePreviousStatement();
    // The busy cursor covers only the query, and it is off again before any error is written.
    if (m_ui.busy)
        m_ui.busy(true);
    const bool opened = m_search.openOnGy(substituteStatement(group));
    if (m_ui.busy)
        m_ui.busy(false);
    if (!opened) {
        writeDiaryError(QStringLiteral("actHelyettes"), m_search.lastError());
        return;
    }
    if (m_ui.showSubstitutePanel)
        m_ui.showSubstitutePanel(name);
}

void DrugActions::actLawGy()
{
    countFeatureUse(QStringLiteral("actLaw"));
    const auto &show = drugHandOvers().showLaws;
    if (!show)
        return;
    // With an open list, the laws shown are those of the row's pack, titled by its name; otherwise
    // the hand-over gets "*" and an empty key.
    if (m_search.qGy().isOpen())
        show(rowValue(QStringLiteral("GY_NEV")) + tr(" jogszabályai"), rowValue(QStringLiteral("TTT_OEP")), 1,
             parentWidget());
    else
        show(QStringLiteral("*"), QString(), 1, parentWidget());
}

void DrugActions::actBno()
{
    countFeatureUse(QStringLiteral("getBnoByDrug"));
    const QString ttt = rowValue(QStringLiteral("TTT_OEP"));
    // A blank TTT code stops with the error box. Without the diagnoses hand-over nothing happens;
    // otherwise the diagnosis page is shown first, when that hook exists, and then filled for the
    // pack.
    if (ttt.trimmed().isEmpty()) {
        if (m_ui.error)
            m_ui.error(noDrugSelectedText());
        return;
    }
    const DrugHandOvers &h = drugHandOvers();
    if (!h.showDiagnosesForDrug)
        return;
    if (h.showDiagnosisPage)
        h.showDiagnosisPage();
    h.showDiagnosesForDrug(rowValue(QStringLiteral("ATC_QMT")), ttt);
}

// ---- interaction list -------------------------------------------------------------------

void DrugActions::actInteraction()
{
    countFeatureUse(QStringLiteral("interaction"));
    const QString id = rowValue(QStringLiteral("QMT_ID"));
    // A pack without a QMT_ID gets the information box. Otherwise addOrSelect adds it or selects
    // its existing line, and in both cases the panel opens and the list flashes.
    if (id.trimmed().isEmpty()) {
        if (m_ui.information)
            m_ui.information(selectPackFirstText());
        return;
    }
    m_list.addOrSelect(rowValue(QStringLiteral("GY_NEV")), id);
    if (m_ui.interactionListChanged)
        m_ui.interactionListChanged();
    if (m_ui.openInteractionPanel)
        m_ui.openInteractionPanel();
    // Added or picked again, the line shows itself.
    if (m_ui.flashInteractionList)
        m_ui.flashInteractionList();
}

bool DrugActions::addDrug(const QString &name, const QString &qmtId)
{
    // NoDrug and AlreadyListed each show their error and leave the list as it was; only Added
    // tells the window and flashes the list.
    switch (m_list.add(name, qmtId)) {
    case InteractionList::NoDrug:
        if (m_ui.error)
            m_ui.error(noDrugSelectedText());
        return false;
    case InteractionList::AlreadyListed:
        if (m_ui.error)
            m_ui.error(alreadyListedText());
        return false;
    case InteractionList::Added:
        break;
    }
    if (m_ui.interactionListChanged)
        m_ui.interactionListChanged();
    if (m_ui.flashInteractionList)
        m_ui.flashInteractionList();
    return true;
}

void DrugActions::actAddDrugs()
{
    addDrug(rowValue(QStringLiteral("GY_NEV")), rowValue(QStringLiteral("QMT_ID")));
}

void DrugActions::addToInteractionList(const QString &qmtId, const QString &name)
{
    // The panel opens only when the pack was actually added, whereas actInteraction opens it in
    // every case.
    if (addDrug(name, qmtId) && m_ui.openInteractionPanel)
        m_ui.openInteractionPanel();
}

void DrugActions::actDoInteraction()
{
    // The count is part of the usage name, so three packs count as "doInteraction_3", and it is
    // counted even when there are too few packs.
    countFeatureUse(QStringLiteral("doInteraction_") + QString::number(m_list.count()));
    if (m_list.count() < 2) {
        if (m_ui.error)
            m_ui.error(tooFewDrugsText());
        return;
    }
    try {
        m_pages.showInteractionCheck(m_engine, m_list.qmtIds(), parentWidget());
    } catch (...) {
        // The check's errors end in its trace; nothing is shown.
    }
}

void DrugActions::actB300()
{
    countFeatureUse(QStringLiteral("B300exec"));
    if (const auto &run = drugHandOvers().runPatientLog)
        run();
}

void DrugActions::deleteInteractionLine()
{
    // A selected() below 0 means no line is chosen.
    if (m_list.selected() < 0) {
        if (m_ui.warning)
            m_ui.warning(noLineSelectedText());
        return;
    }
    m_list.removeAt(m_list.selected());
    if (m_ui.interactionListChanged)
        m_ui.interactionListChanged();
}

// ---- pages --------------------------------------------------------------------------------

void DrugActions::showWadaPage(const QString &wadaText)
{
    // A page that could not be written gives an empty path and no viewer, since WadaPage has
    // already written the diary.
    const QString path = WadaPage(m_db).write(wadaText);
    if (!path.isEmpty() && m_ui.showPage)
        m_ui.showPage(path, WadaPage::caption(), WadaPage::clientWidth, QString());
}

void DrugActions::showHerbPage(const QString &herbIds, const QString &ingredient, const QString &drugName)
{
    // The wait panel is shown for the whole writing, and waitProgress is passed through for
    // HerbPage's progress.
    if (m_ui.waitPanel)
        m_ui.waitPanel(true);
    const QString path = HerbPage(m_herbs).write(herbIds, ingredient, drugName, m_ui.waitProgress);
    if (m_ui.waitPanel)
        m_ui.waitPanel(false);
    if (!path.isEmpty() && m_ui.showPage)
        m_ui.showPage(path, HerbPage::caption(), HerbPage::clientWidth, QString());
}

QString DrugActions::showSpcByAlkId(const QString &argument)
{
    try {
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        // Everything after the first '=' is the id, or the whole argument when there is none; so
        // "id= 123 " gives "123".
        const QString alkId = (eq < 0 ? argument : argument.mid(eq + 1)).trimmed();
        Query q(m_db ? m_db : sharedConnection());
        // A failed query or a missing row returns quietly, and the SPC is then shown with the
        // local setting off.
        if (!q.open(spcTttStatement(alkId)) || q.eof())
            return {};
        const QString ttt = q.asString(0);
        if (const auto &show = drugHandOvers().showSpc)
            show(ttt, false, parentWidget());
    } catch (...) {
        // A link that cannot be followed does nothing.
    }
    return {};
}

} // namespace tavrex
