/*
 * Answers the diagnosis grid's lookups from small static tables. One table of document columns,
 * ended by a row with a null field, ties each field name to its document kind, icon, hint texts
 * and action. Column titles are matched in two tables of their own against translated text. Field
 * lookups trim and upper-case the name before scanning, cellHint() builds a translated sentence
 * from the matched row, and the row colour depends only on the GYAKORI value.
 */
#include "diagnoses/bnogridrules.h"

#include <QCoreApplication>

namespace tavrex::bno {

namespace {

struct DocumentColumn {
    const char *field;
    Document kind;
    const char *icon;
    const char *has;     // "A BNO diagnózishoz " + has, when the value is not empty
    const char *hasNot;  // ... otherwise
    Action action;
};

QString msdBook()
{
    return QStringLiteral("\"MSD - orvos a családban\"");
}

const DocumentColumn *columns()
{
    // The last row, with a null field, ends every scan of this table, so new columns go above it.
    // PatientInfo has no has/hasNot text because cellHint() builds its hint with the book name.
    static const DocumentColumn table[] = {
        {"HASSZAKMAIPROT", Document::Protocol, "bnoProt.png", "szakmai protokoll tartozik",
         "nem tartozik szakmai protokoll", Action::Protocols},
        {"HASFINPROT", Document::FinancingProtocol, "bnoFinProt.png", "finanszírozási protokoll tartozik",
         "nem tartozik finanszírozási protokoll", Action::Protocols},
        {"HASJOGSZABALY", Document::Law, "bnoLaw.png", "jogszabály tartozik", "nem tartozik jogszabály",
         Action::Laws},
        {"HASTHERAPY", Document::Therapy, "bnoPill.png", "gyógyszeres kezelés tartozik",
         "nem tartozik gyógyszeres kezelés", Action::Drugs},
        {"HASGPUPDATE", Document::Article, "bnoArticle.png", "családorvosi szakcikk tartozik",
         "nem tartozik családorvosi szakcikk", Action::Articles},
        {"HASLABORDIAG", Document::Laboratory, "bnoLabor.png", "laboratóriumi vizsgálat tartozik",
         "nem tartozik laboratóriumi vizsgálat", Action::Laboratory},
        {"HASMSDARTICLE", Document::PatientInfo, "bnoMsd.png", nullptr, nullptr, Action::PatientInfo},
        {nullptr, Document::None, nullptr, nullptr, nullptr, Action::None},
    };
    return table;
}

const DocumentColumn *columnOfField(const QString &field)
{
    const QString upper = field.trimmed().toUpper();
    // " hasTherapy " trims and upper-cases to "HASTHERAPY" and matches the Therapy row; an unknown
    // field gives nullptr.
    for (const DocumentColumn *c = columns(); c->field; ++c)
        if (upper == QLatin1String(c->field))
            return c;
    return nullptr;
}

} // namespace

Document documentOfField(const QString &field)
{
    const DocumentColumn *c = columnOfField(field);
    return c ? c->kind : Document::None;
}

QString documentIcon(Document kind)
{
    // Document::None appears only on the ending row, which the loop never reads, so it gets "".
    for (const DocumentColumn *c = columns(); c->field; ++c)
        if (c->kind == kind)
            return QString::fromLatin1(c->icon);
    return {};
}

QString cellHint(const QString &field, const QString &value)
{
    const DocumentColumn *c = columnOfField(field);
    if (!c)
        return {};
    // A value of only spaces counts as empty and gets the hasNot text.
    const bool has = !value.trimmed().isEmpty();
    QString what;
    // The table's texts are translation sources under the "TfrmBno" context; the
    // patient-information text instead puts the quoted book name into %1.
    if (c->kind == Document::PatientInfo)
        what = has ? QCoreApplication::translate("TfrmBno", "cikk kapcsolódik az %1 kézikönyvben").arg(msdBook())
                   : QCoreApplication::translate("TfrmBno", "nem kapcsolódik cikk az %1 kézikönyvben").arg(msdBook());
    else
        what = QCoreApplication::translate("TfrmBno", has ? c->has : c->hasNot);
    // The fixed opening is translated on its own, and the column text is appended after it.
    return QCoreApplication::translate("TfrmBno", "A BNO diagnózishoz ") + what;
}

QString titleHint(const QString &title)
{
    // Only five titles have hints; "Labor" and "Betégtájékoztató" fall through to "". Titles are
    // compared with the translated source text, so the grid must show the translated titles.
    static const char *const hints[][2] = {
        {"Szakmai", "szakmai protokoll"},         {"Finanszírozási", "finanszírozási protokoll"},
        {"Jogszabályok", "jogszabály"},           {"Gyógyszerek", "gyógyszeres kezelés"},
        {"Szakcikk", "családorvosi szakcikk"},
    };
    const QString t = title.trimmed();
    for (const auto &h : hints)
        if (t == QCoreApplication::translate("TfrmBno", h[0]))
            return QCoreApplication::translate("TfrmBno", h[1]);
    return {};
}

Action actionOfTitle(const QString &title)
{
    // Both protocol titles run the same action, Protocols.
    static const std::pair<const char *, Action> actions[] = {
        {"Szakmai", Action::Protocols},   {"Finanszírozási", Action::Protocols},
        {"Jogszabályok", Action::Laws},   {"Gyógyszerek", Action::Drugs},
        {"Szakcikk", Action::Articles},   {"Labor", Action::Laboratory},
        {"Betegtájékoztató", Action::PatientInfo},
    };
    const QString t = title.trimmed();
    for (const auto &[name, action] : actions)
        if (t == QCoreApplication::translate("TfrmBno", name))
            return action;
    return Action::None;
}

Action actionOfField(const QString &field)
{
    const DocumentColumn *c = columnOfField(field);
    return c ? c->action : Action::None;
}

bool isFrequent(const QString &gyakori)
{
    // Only "T" after trimming counts as frequent; "t" or any other value does not.
    return gyakori.trimmed() == QLatin1String("T");
}

QColor rowColour(const QString &gyakori)
{
    return isFrequent(gyakori) ? QColor(Qt::yellow) : QColor(Qt::white);
}

QString featureName(Action action)
{
    switch (action) {
    case Action::Protocols:
        return QStringLiteral("ShowMML");
    case Action::Laws:
        return QStringLiteral("bnoLaw");
    case Action::Drugs:
        return QStringLiteral("getDrugsByBno");
    case Action::Articles:
        return QStringLiteral("GPupdate");
    case Action::Laboratory:
        return QStringLiteral("BnoLabor");
    case Action::PatientInfo:
        return QStringLiteral("MsdArticle");
    // None has no usage name and gets "".
    case Action::None:
        break;
    }
    return {};
}

} // namespace tavrex::bno
