/*
 * Reads the HERBS table into a dictionary of trimmed field lists keyed by trimmed id, with a
 * cached severity per id, and composes the herb interaction page from it. HerbPage::html splits
 * the "#"-separated ids and orders them by severity. For each known id whose Hungarian name is not
 * yet on the page, it appends a header (a severity icon sentence and a title) and an article (the
 * effects in both directions and the identified substances) through the detail templates. write
 * stores the result as herbs.htm. HerbPage keeps only a reference, so the dictionary must outlive
 * the page and be loaded before pages are composed.
 */
#include "drugs/herbpage.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/htmltext.h"
#include "core/hungarian.h"
#include "core/pagetemplate.h"
#include "core/textutil.h"
#include "drugs/detailtemplates.h"

#include <QCoreApplication>

#include <exception>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    // All texts here share the "DrugDetailPages" translation context.
    return QCoreApplication::translate("DrugDetailPages", text);
}

// Bold red markup, closed in the order the pages have always closed it.
QString boldRed(const QString &html)
{
    return QStringLiteral("<b><font color=\"red\">") + html + QStringLiteral("</b></font>");
}

QString capitalArticle(const QString &word)
{
    // Capitalised so the article can open a sentence.
    return capitalizeFirst(article(word));
}

QString stripLeadingZeros(const QString &s)
{
    // For example, "007" becomes "7", and an all-zero text becomes empty.
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char('0'))
        ++i;
    return s.mid(i);
}

} // namespace

// ---- dictionary -----------------------------------------------------------------------

QString HerbDictionary::statement()
{
    // Column k of this statement is field k of the Field enum, with the id at column 0. Reordering
    // the columns would shift every field, including the Severity value that add reads.
    return QStringLiteral("select ID, NÉV, HERB_ATC, HATAS, SZINT, VESZELY, JELENTŐSÉG, GY_HATAS, GY_SZINT, "
                          "HERB_NAME_HUN, GY_HATOKOD_LISTA, HATAS2, HATOANYAG, HATAS_LEIRAS  from HERBS");
}

bool HerbDictionary::load(Database *db)
{
    // Cleared before the query, so a failed load leaves an empty dictionary rather than stale
    // records.
    clear();
    // A null database falls back to sharedConnection.
    Query q(db ? db : sharedConnection());
    if (!q.open(statement())) {
        writeDiaryError(QStringLiteral("loadHerbs"), q.lastError());
        return false;
    }
    for (q.first(); !q.eof(); q.next()) {
        QStringList fields;
        // Takes columns 1 to 13, or fewer when the result has fewer columns; list index field - 1
        // then holds field number field.
        for (int k = 1; k <= FieldCount && k < q.fieldCount(); ++k)
            fields << q.asString(k);
        // The id is trimmed here and the fields are trimmed in add, so lookups must use trimmed
        // ids.
        add(q.asString(0).trimmed(), fields);
    }
    return true;
}

void HerbDictionary::add(const QString &id, const QStringList &fields)
{
    QStringList f;
    for (const QString &v : fields)
        f << v.trimmed();
    // insert overwrites, so for a repeated id the last record read wins, both here and in the
    // severity map.
    m_records.insert(id, f);
    bool ok = false;
    // A missing or non-numeric JELENTŐSÉG gives severity 9. For example, "2" gives 2 and "" gives
    // 9.
    const int s = f.value(Severity - 1).toInt(&ok);
    m_severity.insert(id, ok ? s : 9);
}

void HerbDictionary::clear()
{
    m_records.clear();
    m_severity.clear();
}

int HerbDictionary::severity(const QString &id) const
{
    // Unknown ids also get 9, which places them with the latest in sortedIds.
    return m_severity.value(id, 9);
}

QString HerbDictionary::field(const QString &id, int field) const
{
    const auto it = m_records.constFind(id);
    // The 1-based field number becomes a list index, and QStringList::value returns "" for any
    // index out of range.
    return it == m_records.constEnd() ? QString() : it->value(field - 1);
}

// ---- page -----------------------------------------------------------------------------

QString HerbPage::caption()
{
    return tr("Gyógyszer kölcsönhatásai gyógytermékekkel és ételekkel.");
}

QStringList HerbPage::splitIds(const QString &herbIds)
{
    QString text = herbIds;
    // Both "#" and line breaks separate ids. Trimming drops separators at the ends, but an inner
    // "##" still yields an empty id, which html skips.
    text.replace(QLatin1Char('#'), QLatin1Char('\n'));
    QStringList ids;
    for (const QString &id : text.trimmed().split(QLatin1Char('\n')))
        ids << id.trimmed();
    // Splitting empty text gives one empty id; clearing it makes empty input give no ids.
    if (ids.size() == 1 && ids.first().isEmpty())
        ids.clear();
    return ids;
}

QStringList HerbPage::sortedIds(QStringList ids, const std::function<void(int, int)> &progress) const
{
    const int n = int(ids.size());
    // Each outer step swaps into position i every later id whose severity is lower than the one
    // there, so lower numbers come first. Empty ids are never swapped. For example, severities 5,
    // 2, 7 become 2, 5, 7 after the first step, and the second step changes nothing.
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j)
            if (!ids.at(i).isEmpty() && !ids.at(j).isEmpty()
                && m_herbs.severity(ids.at(j)) < m_herbs.severity(ids.at(i)))
                ids.swapItemsAt(i, j);
        // progress runs n - 1 times in all, and never for zero or one id.
        if (progress)
            progress(i + 1, n);
    }
    return ids;
}

QString HerbPage::severitySentence(const QString &id) const
{
    const QString level = m_herbs.field(id, HerbDictionary::Severity);
    bool ok = false;
    // Parsed with the same rule as the cached severity: a non-number counts as 9.
    int n = level.toInt(&ok);
    if (!ok)
        n = 9;
    const QString name = m_herbs.field(id, HerbDictionary::HungarianName);
    // The icon name uses the level without leading zeros, so "03" gives intLevel3.png; html
    // applies the image locator to the finished page.
    QString s = QStringLiteral("<img src=\"#imagelocator#/intLevel") + htmlEscaped(stripLeadingZeros(level))
                + QStringLiteral(".png\">");
    const QString subject = capitalArticle(name) + QStringLiteral("<b> ") + htmlEscaped(name);
    // Severities 1 to 3 read as "avoid", 4 and 5 as "limited", and 6 to 9 as "has a remark". Any
    // other number, such as 0, a negative number or one above 9, gives the unknown-severity
    // sentence.
    if (n >= 1 && n <= 3)
        s += subject + tr("</b> fogyasztása kerülendő.");
    else if (n == 4 || n == 5)
        s += subject + tr("</b> csak korlátozottan fogyasztható.");
    else if (n >= 6 && n <= 9)
        s += subject + tr("</b> fogyasztásához megjegyzés kapcsolódik.");
    else
        s += tr("Ismeretlen veszélyességű kölcsönhatás.");
    return s;
}

QString HerbPage::sectionTitle(const QString &id, const QString &ingredient) const
{
    const QString name = m_herbs.field(id, HerbDictionary::HungarianName);
    // Both names are wrapped by searchLink. The ingredient's article stays lower case because it
    // falls mid-sentence.
    return capitalArticle(name) + QStringLiteral(" <B>") + searchLink(name, QString(), true)
           + tr("</B> kölcsönhatást vált ki ") + article(ingredient) + QStringLiteral(" <B>")
           + searchLink(ingredient, QString(), true) + tr("</B> hatóanyaggal.");
}

QString HerbPage::effect(const QString &subject, const QString &direction, const QString &danger)
{
    QString text;
    // Only the first letter of the direction counts, after upperChar: C gives "decreases", F gives
    // "increases", and anything else gives no direction sentence.
    const QChar d = direction.isEmpty() ? QChar() : upperChar(direction.at(0));
    if (d == QLatin1Char('C'))
        text = subject + QLatin1Char(' ') + boldRed(tr("csökken. "));
    else if (d == QLatin1Char('F'))
        text = subject + QLatin1Char(' ') + boldRed(tr("fokozódik. "));
    const QString trimmed = danger.trimmed();
    // With no danger text, the result is the direction sentence alone, which may be empty.
    if (trimmed.isEmpty())
        return text;
    if (!text.isEmpty())
        text += QStringLiteral("<br>");
    // The spaces are counted on the untrimmed danger text. Fewer than five spaces makes it a short
    // name, worked into a "risk of" sentence, as with "vérzés". A longer text is appended as it
    // stands, in bold red.
    if (danger.count(QLatin1Char(' ')) < 5) {
        const QString sentence = subject + tr(" miatt fennáll ") + article(trimmed) + QLatin1Char(' ')
                                 + boldRed(htmlEscaped(trimmed)) + tr(" veszélye.");
        text = text.trimmed() + sentence.trimmed();
    } else {
        text += boldRed(htmlEscaped(trimmed));
    }
    return text;
}

QString HerbPage::articleText(const QString &id, const QString &drugName) const
{
    const QString name = m_herbs.field(id, HerbDictionary::HungarianName);
    // e1 takes the drug's effect and danger from the herb's record; e2 takes the herb's own effect
    // and danger.
    const QString e1 = effect(capitalArticle(drugName) + QLatin1Char(' ') + htmlEscaped(drugName) + tr(" hatása"),
                              m_herbs.field(id, HerbDictionary::DrugEffect),
                              m_herbs.field(id, HerbDictionary::DrugDanger));
    const QString e2 = effect(capitalArticle(name) + QLatin1Char(' ') + htmlEscaped(name) + tr(" hatása"),
                              m_herbs.field(id, HerbDictionary::HerbEffect),
                              m_herbs.field(id, HerbDictionary::HerbDanger));
    QString body;
    // Each present effect ends with a line break, and the running body is trimmed after each
    // addition.
    if (!e1.isEmpty())
        body = (body + e1 + QStringLiteral("<br>")).trimmed();
    if (!e2.isEmpty())
        body = (body + e2 + QStringLiteral("<br>")).trimmed();
    // The body always ends with a break, even when there are no effects.
    body += QStringLiteral("<br>\n");
    const QString substances = m_herbs.field(id, HerbDictionary::Substances);
    // withSuffix is given both forms of the ending. The word gets the "ok" plural only when the
    // substance list contains a comma.
    if (!substances.isEmpty())
        body += QStringLiteral("<b>") + capitalArticle(name) + QLatin1Char(' ')
                + htmlEscaped(withSuffix(name, QStringLiteral("ban"), QStringLiteral("ben")))
                + tr(" azonosított hatóanyag") + (substances.contains(QLatin1Char(',')) ? tr("ok") : QString())
                + QStringLiteral(":</b> ") + htmlEscaped(substances.trimmed()) + QStringLiteral("<br>\n");
    return body;
}

QString HerbPage::html(const QString &herbIds, const QString &ingredient, const QString &drugName,
                       const std::function<void(int, int)> &progress) const
{
    // The page starts from the herb template with gy_nev set to the escaped drug name.
    QString page = fillPlaceholders(detailtemplates::herbTemplate(), {{QStringLiteral("gy_nev"), htmlEscaped(drugName)}});
    QStringList written;
    for (const QString &id : sortedIds(splitIds(herbIds), progress)) {
        // Empty ids and ids absent from the dictionary add nothing.
        if (id.isEmpty() || !m_herbs.contains(id))
            continue;
        try {
            // A herb or food is written once even when several ids share its name.
            const QString name = m_herbs.field(id, HerbDictionary::HungarianName);
            // The ids are sorted most severe first, so the section that gets written for a shared
            // name is that of its most severe id.
            if (written.contains(name))
                continue;
            written << name;
            page += fillPlaceholders(detailtemplates::herbSectionHeader(),
                                     {{QStringLiteral("1"), severitySentence(id)},
                                      {QStringLiteral("2"), sectionTitle(id, ingredient)}});
            page += fillPlaceholders(detailtemplates::herbArticle(),
                                     {{QStringLiteral("article"), articleText(id, drugName)}});
        } catch (const std::exception &e) {
            // The error goes to the diary and the loop goes on with the next id. The name is
            // already recorded by then, and its header may already be on the page.
            writeDiaryError(QStringLiteral("showHerbs"), QString::fromUtf8(e.what()));
        }
    }
    page += QStringLiteral("</body></html>");
    // The image locator is applied once, to the whole page, after every section is in.
    return applyImageLocator(page);
}

QString HerbPage::write(const QString &herbIds, const QString &ingredient, const QString &drugName,
                        const std::function<void(int, int)> &progress) const
{
    // An empty path from writePage means the page was not written; the failure is logged and the
    // empty path returned.
    const QString path = writePage(QStringLiteral("herbs.htm"), html(herbIds, ingredient, drugName, progress));
    if (path.isEmpty())
        writeDiaryError(QStringLiteral("showHerbs"), QStringLiteral("herbs.htm cannot be written"));
    return path;
}

} // namespace tavrex
