/*
 * Answers CDS hook requests from the interaction engine and the reference database. answer()
 * resolves each order's codings to a medicine: a TTT code gives one engine code, and an ATC code
 * gives one QMT_ID per distinct ingredient. Orders that share a key are merged into one medicine,
 * getInteractions() runs once over all engine codes, and the result entries are grouped by pair.
 * One card is written per medicine pair that concerns a draft or selected order, plus an info card
 * for codes that could not be resolved. Names, level texts, interaction texts, literature and
 * finished cards stay in the service's hashes across requests.
 */
#include "cds/cdsservice.h"

#include "cds/cdscards.h"
#include "core/database.h"
#include "core/jetsql.h"
#include "core/registrystore.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QByteArray>
#include <QRegularExpression>
#include <QSet>

namespace tavrex {

namespace {

// The translation context is fixed to CdsService because these free functions have no QObject tr()
// of their own.
QString tr(const char *text)
{
    return QCoreApplication::translate("CdsService", text);
}

// The HTTP server reads its settings under the same key.
const QString cdsKeyPath = QStringLiteral("SOFTWARE\\QMT\\Tavrex\\cds");

// Accepts exactly nine ASCII digits; any other code is never looked up.
bool isTttCode(const QString &code)
{
    if (code.size() != 9)
        return false;
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isAtcCode(const QString &code)
{
    // An uppercase letter followed by up to six uppercase letters or digits, so codes of one to
    // seven characters match. The static expression is compiled once.
    static const QRegularExpression atc(QStringLiteral("^[A-Z][0-9A-Z]{0,6}$"));
    return atc.match(code).hasMatch();
}

// Stripped from selections so that they compare with plain order ids; also used to name an order
// without codings in the unknown list.
const QString medicationRequestPrefix = QStringLiteral("MedicationRequest/");

} // namespace

// draft and selected are ORed over all orders merged into this medicine.
struct CdsService::Medicine {
    QString name;
    bool draft = false;
    bool selected = false;
};

// When the setting is missing or holds only separators, the default TTT system stays.
// referenceDate is not set here.
CdsOptions cdsOptionsFromSettings()
{
    CdsOptions o;
    const QString systems = readKeyString(RegistryRoot::CurrentUser, cdsKeyPath, QStringLiteral("TttCodeSystems"), {});
    const QStringList list = systems.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    if (!list.isEmpty())
        o.tttSystems = list;
    return o;
}

CdsService::CdsService(Database *db, const CdsOptions &options) : m_db(db), m_options(options), m_engine(db) {}

QStringList CdsService::serviceIds()
{
    return {QStringLiteral("order-select"), QStringLiteral("order-sign")};
}

// Both services ask the record system for the patient's active MedicationRequests as the prefetch
// "medications", which readCdsRequest reads as prefetch.medications.
QJsonObject CdsService::discovery()
{
    const QJsonObject prefetch{
        {QStringLiteral("medications"), QStringLiteral("MedicationRequest?patient={{context.patientId}}&status=active")}};
    const QJsonArray services{
        QJsonObject{{QStringLiteral("hook"), QStringLiteral("order-select")},
                    {QStringLiteral("id"), QStringLiteral("order-select")},
                    {QStringLiteral("title"), tr("Tavrex gyógyszer-kölcsönhatás (gyógyszerválasztás)")},
                    {QStringLiteral("description"),
                     tr("A kiválasztott gyógyszer kölcsönhatásai a rendelés többi gyógyszerével és a beteg "
                        "aktív gyógyszereivel, a Tavrex kölcsönhatás-vizsgálata szerint.")},
                    {QStringLiteral("prefetch"), prefetch}},
        QJsonObject{{QStringLiteral("hook"), QStringLiteral("order-sign")},
                    {QStringLiteral("id"), QStringLiteral("order-sign")},
                    {QStringLiteral("title"), tr("Tavrex gyógyszer-kölcsönhatás (rendelés aláírása)")},
                    {QStringLiteral("description"),
                     tr("A rendelés gyógyszerei egymás közötti és a beteg aktív gyógyszereivel fennálló "
                        "kölcsönhatásai aláírás előtt, a Tavrex kölcsönhatás-vizsgálata szerint.")},
                    {QStringLiteral("prefetch"), prefetch}}};
    return {{QStringLiteral("services"), services}};
}

QString CdsService::sourceLabel() const
{
    return tr("Tavrex (referenciaadatbázis: %1)").arg(m_options.referenceDate);
}

// Only codes that are found get cached, so a code missing from GY_GYOGYSZER is queried again on
// every request. The engine code of a TTT medicine is the TTT code itself, and its name is the
// first row's GY_NEV.
bool CdsService::resolveTtt(const QString &code, Resolved *out)
{
    const auto it = m_ttt.constFind(code);
    if (it != m_ttt.constEnd()) {
        *out = *it;
        return true;
    }
    Query q(m_db);
    // A failed query and a query with no matching row both leave the code unresolved.
    if (!q.open(QStringLiteral("select GY_NEV from GY_GYOGYSZER where TTT_OEP = ") + quotedStr(code)) || q.eof())
        return false;
    Resolved r{{code}, q.asString(QStringLiteral("GY_NEV")).trimmed()};
    m_ttt.insert(code, r);
    *out = r;
    return true;
}

// Keeps one QMT_ID per distinct ingredient code (QMTHATKOD, trimmed and uppercased). Because rows
// come ordered by QMT_ID, that is the lowest id of each ingredient. Example: the rows (5, A), (7,
// A), (9, B) give the engine codes 5 and 9. The name is the HATONEV of the first kept row that has
// one.
bool CdsService::resolveAtc(const QString &code, Resolved *out)
{
    const auto it = m_atc.constFind(code);
    if (it != m_atc.constEnd()) {
        *out = *it;
        return true;
    }
    Query q(m_db);
    if (!q.open(QStringLiteral("select QMT_ID, QMTHATKOD, HATONEV from GY_GYOGYSZER where ATC_QMT = ") + quotedStr(code)
                + QStringLiteral(" order by QMT_ID")))
        return false;
    Resolved r;
    QSet<QString> ingredients;
    for (; !q.eof(); q.next()) {
        const QString qmtId = q.asString(QStringLiteral("QMT_ID"));
        const QString ingredient = q.asString(QStringLiteral("QMTHATKOD")).trimmed().toUpper();
        // A row with an empty QMT_ID is skipped before its ingredient is recorded, so a later row
        // of the same ingredient can still be used.
        if (qmtId.isEmpty() || ingredients.contains(ingredient))
            continue;
        ingredients.insert(ingredient);
        r.engineCodes << qmtId;
        if (r.name.isEmpty())
            r.name = q.asString(QStringLiteral("HATONEV")).trimmed();
    }
    // No usable row means unresolved, and nothing is cached; a found ATC without any HATONEV is
    // named by its code.
    if (r.engineCodes.isEmpty())
        return false;
    if (r.name.isEmpty())
        r.name = code;
    m_atc.insert(code, r);
    *out = r;
    return true;
}

// Unlike the resolvers, this caches an unknown level as an empty name; only a failed query is
// tried again next time.
QString CdsService::levelName(int level)
{
    const auto it = m_levels.constFind(level);
    if (it != m_levels.constEnd())
        return *it;
    Query q(m_db);
    if (!q.open(QStringLiteral("select LEVEL_TXT from INT_LEVEL where LEVEL_ID = ") + QString::number(level)))
        return {};
    const QString name = q.eof() ? QString() : q.asString(QStringLiteral("LEVEL_TXT")).trimmed();
    m_levels.insert(level, name);
    return name;
}

namespace {

// A text of the reference file by its numeric id, kept once read: the first
// non-empty column of the row, as plain text.
QString cachedText(Database *db, QHash<QString, QString> &cache, const QString &id, const QString &table,
                   const QString &idColumn, const QStringList &columns)
{
    const auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    // An id that is not an integer gives an empty text and touches neither the database nor the
    // cache. The id goes into the query as the parsed number, so only digits reach the SQL text.
    bool number = false;
    const qlonglong value = id.trimmed().toLongLong(&number);
    if (!number)
        return {};
    Query q(db);
    if (!q.open(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table
                + QStringLiteral(" where ") + idColumn + QStringLiteral(" = ") + QString::number(value)))
        return {};
    QString text;
    // Columns are tried in order and the first non-empty trimmed value wins. For example, INTTXT
    // is used only when INTTXTHU is empty. A missing row caches an empty text.
    for (const QString &column : columns)
        if (!q.eof() && text.isEmpty())
            text = q.asString(column).trimmed();
    // The text is converted to plain text before caching, so callers still escape it for Markdown.
    text = plainText(text);
    cache.insert(id, text);
    return text;
}

} // namespace

QString CdsService::interactionText(const QString &textId)
{
    return cachedText(m_db, m_texts, textId, QStringLiteral("INT_TUDTXT"), QStringLiteral("INTTXTID"),
                      {QStringLiteral("INTTXTHU"), QStringLiteral("INTTXT")});
}

QString CdsService::literature(const QString &literatureId)
{
    return cachedText(m_db, m_literature, literatureId, QStringLiteral("INT_IROD"), QStringLiteral("IROD_ID"),
                      {QStringLiteral("IRODALOM")});
}

// Builds a card's Markdown. It starts with the level number and the level name, then one list line
// per literatureIds part of the form sourceId=textId whose text is non-empty, then one line per P
// entry from its second field.
QString CdsService::composePairDetail(int level, const QStringList &results, const QString &code1, const QString &code2)
{
    QString md = tr("**Kölcsönhatás szintje:** ") + QString::number(level);
    const QString name = levelName(level);
    if (!name.isEmpty())
        md += QStringLiteral(" – ") + markdownEscaped(name);
    QStringList lines;
    // The texts and literature of every interaction entry of the pair (the
    // results hold the pair's entries only), as the literature page of the
    // result page lists them.
    for (const QString &part : InteractionEngine::literatureIds(results, code1, code2).split(QLatin1Char('+'))) {
        // Parts without '=' are skipped; an empty source name leaves the line without its bold
        // prefix.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString text = interactionText(part.mid(eq + 1));
        if (text.isEmpty())
            continue;
        const QString source = literature(part.left(eq));
        lines << QStringLiteral("- ")
                + (source.isEmpty() ? QString() : QStringLiteral("**") + markdownEscaped(source) + QStringLiteral(":** "))
                + markdownEscaped(text);
    }
    for (const QString &entry : results) {
        const CdsEntry e = parseResultEntry(entry);
        if (!e.valid || e.kind != QLatin1String("P"))
            continue;
        const QString line = tr("- Azonos irányú hatás: ") + markdownEscaped(e.fields.value(1));
        // Several P entries with the same text give a single line.
        if (!lines.contains(line))
            lines << line;
    }
    if (!lines.isEmpty())
        md += tr("\n\n**Hatás és szakirodalom:**\n\n") + lines.join(QLatin1Char('\n'));
    return md;
}

namespace {

// One card, its members in the order QJsonDocument writes them.
void appendCard(QByteArray &out, const QByteArray &detailJson, const QByteArray &extensionJson,
                QLatin1StringView indicator, const QByteArray &sourceJson, const QString &summary)
{
    // Written by hand rather than through QJsonDocument. detailJson, extensionJson and sourceJson
    // must already be valid JSON, and indicator is inserted unescaped, so it must be a plain word.
    out += "{\"detail\":";
    out += detailJson;
    out += ",\"extension\":{\"tavrex\":";
    out += extensionJson;
    out += "},\"indicator\":\"";
    out += indicator;
    out += "\",\"source\":";
    out += sourceJson;
    out += ",\"summary\":";
    appendJsonString(out, summary);
    out += '}';
}

} // namespace

const QByteArray &CdsService::pairCard(const QStringList &allResults, const QList<int> &entries, const QString &code1,
                                      const QString &code2, const QString &name1, const QString &name2)
{
    // The card depends on the two names and the pair's entries only (the
    // entries lead with the level and the pair); kept for the next request,
    // within a bound.
    const QChar separator(0x1f);
    // The unit separator 0x1f keeps, for example, the names ("ab", "c") apart from ("a", "bc") in
    // the key.
    QString key = name1 + separator + name2;
    for (int i : entries)
        key += separator + allResults[i];
    const auto it = m_cards.constFind(key);
    if (it != m_cards.constEnd())
        return *it;
    // At maxKeptCards the whole cache is emptied at once instead of being trimmed.
    if (m_cards.size() >= maxKeptCards)
        m_cards.clear();
    QStringList results;
    for (int i : entries)
        results << allResults[i];
    // The level and the pair key come from the first entry; since the results are sorted by level,
    // that is the pair's most severe level.
    const CdsEntry e = parseResultHead(results.value(0));
    QByteArray detail;
    appendJsonString(detail, composePairDetail(e.level, results, code1, code2));
    QByteArray extension = "{\"level\":" + QByteArray::number(e.level) + ",\"pair\":";
    appendJsonString(extension, e.pairKey);
    extension += '}';
    QByteArray card;
    // A level below criticalBelow gives "critical", for example level 3; level 4 and above gives
    // "warning".
    appendCard(card, detail, extension,
               e.level < criticalBelow ? QLatin1StringView("critical") : QLatin1StringView("warning"), sourceJson(),
               pairSummary(name1, name2, levelName(e.level)));
    // The reference points into m_cards, and answer() copies it into the response at once, before
    // the next pairCard call can insert or clear.
    return *m_cards.insert(key, card);
}

const QByteArray &CdsService::sourceJson()
{
    // Built once on first use from sourceLabel(), which depends only on the options fixed at
    // construction.
    if (m_sourceJson.isEmpty()) {
        m_sourceJson = "{\"label\":";
        appendJsonString(m_sourceJson, sourceLabel());
        m_sourceJson += '}';
    }
    return m_sourceJson;
}

QByteArray CdsService::answer(const CdsRequest &request)
{
    const bool selectOnly = request.hook == QLatin1String("order-select");
    QSet<QString> selected;
    // The selection "MedicationRequest/42" and a bare "42" both match the order id 42.
    for (const QString &s : request.selections)
        selected.insert(s.startsWith(medicationRequestPrefix) ? s.mid(medicationRequestPrefix.size()) : s);

    QList<Medicine> medicines;
    QHash<QString, int> medicineOfKey;  // "ttt|code" / "atc|code"
    QHash<QString, int> medicineOfCode; // engine code -> medicine
    QStringList codes;                  // the list the engine checks
    QStringList unknown;
    QSet<QString> unknownSeen;
    for (const CdsOrder &order : request.orders) {
        QString key;
        Resolved resolved;
        QStringList tried;
        // Codings are tried in order, and the first one that resolves decides. Every tried coding
        // is recorded so it can be listed if none resolves. A code under a TTT system that has the
        // wrong shape is recorded but never queried.
        for (const CdsCoding &c : order.codings) {
            const QString code = c.code.trimmed();
            if (m_options.tttSystems.contains(c.system)) {
                tried << code + QStringLiteral(" (TTT)");
                if (isTttCode(code) && resolveTtt(code, &resolved)) {
                    key = QStringLiteral("ttt|") + code;
                    break;
                }
            } else if (c.system == cdsAtcSystem) {
                tried << code + QStringLiteral(" (ATC)");
                if (isAtcCode(code) && resolveAtc(code, &resolved)) {
                    key = QStringLiteral("atc|") + code;
                    break;
                }
            } else {
                // Codings of other systems are never resolved, only listed, as system|code, or as
                // the bare code when the system is empty.
                tried << (c.system.isEmpty() ? code : c.system + QLatin1Char('|') + code);
            }
        }
        // An order with no coding at all is listed as MedicationRequest/<id>. Each listed text
        // appears once across all orders.
        if (key.isEmpty()) {
            if (tried.isEmpty())
                tried << medicationRequestPrefix + order.id;
            for (const QString &t : tried)
                if (!unknownSeen.contains(t)) {
                    unknownSeen.insert(t);
                    unknown << t;
                }
            continue;
        }
        // Orders with the same key share one medicine. An engine code already claimed by an
        // earlier medicine is not added again, so the engine sees each code once. A medicine whose
        // every code belongs to an earlier medicine never appears in a pair.
        int index = medicineOfKey.value(key, -1);
        if (index < 0) {
            index = int(medicines.size());
            medicines.append({resolved.name, false, false});
            medicineOfKey.insert(key, index);
            for (const QString &code : resolved.engineCodes) {
                if (medicineOfCode.contains(code))
                    continue;
                medicineOfCode.insert(code, index);
                codes << code;
            }
        }
        Medicine &m = medicines[index];
        m.draft = m.draft || order.draft;
        // A selection counts only for draft orders; a prefetch order whose id is selected does not
        // mark its medicine.
        m.selected = m.selected || (order.draft && selected.contains(order.id));
    }

    QByteArray cards = "{\"cards\":[";
    // With fewer than two engine codes there is nothing to pair, and the engine is not called.
    if (codes.size() >= 2) {
        const InteractionCheck check = m_engine.getInteractions(codes);
        // The entries of each pair, and the pairs in the order first met
        // (most severe first: the results are sorted by level).
        struct Pair {
            QString pairKey;
            QList<int> entries; // indexes into the results
        };
        std::vector<Pair> pairs;
        QHash<QStringView, int> pairOfKey; // views into the results
        // Entries are grouped by pair key through views into check.results, which outlives the
        // loop; entries without a pair key are skipped.
        for (int i = 0; i < check.results.size(); ++i) {
            QStringView key;
            if (!resultPairKey(check.results[i], &key))
                continue;
            const auto it = pairOfKey.constFind(key);
            if (it != pairOfKey.constEnd()) {
                pairs[size_t(*it)].entries << i;
            } else {
                pairOfKey.insert(key, int(pairs.size()));
                pairs.push_back({key.toString(), {i}});
            }
        }
        cards.reserve(qsizetype(pairs.size()) * 1024);
        QSet<QPair<int, int>> medicinePairsDone;
        for (const Pair &e : pairs) {
            // The pair key is the two codes joined by "-"; a code may hold "-" itself.
            QString code1, code2;
            // Tries each dash as the split point until both halves are known engine codes.
            // Example: with the codes "12-3" and "45", the key "12-3-45" fails at the first dash,
            // where "12" is unknown, and succeeds at the second.
            for (qsizetype dash = e.pairKey.indexOf(QLatin1Char('-')); dash >= 0;
                 dash = e.pairKey.indexOf(QLatin1Char('-'), dash + 1)) {
                const QString left = e.pairKey.left(dash), right = e.pairKey.mid(dash + 1);
                if (medicineOfCode.contains(left) && medicineOfCode.contains(right)) {
                    code1 = left;
                    code2 = right;
                    break;
                }
            }
            // A key that splits into no pair of known codes gives no card.
            if (code1.isEmpty())
                continue;
            const int m1 = medicineOfCode.value(code1), m2 = medicineOfCode.value(code2);
            // Two codes of one medicine, such as two ingredients of one ATC code, give no card.
            if (m1 == m2)
                continue;
            const Medicine &a = medicines.at(m1), &b = medicines.at(m2);
            // For order-select only pairs with a selected medicine count. For order-sign, a pair
            // counts when either medicine is a draft, so pairs of two active medications are left
            // out.
            const bool concerned = selectOnly ? (a.selected || b.selected) : (a.draft || b.draft);
            const QPair<int, int> medicinePair{qMin(m1, m2), qMax(m1, m2)};
            // Only the first pair key met for a medicine pair makes a card; the pairs run in the
            // order of the level-sorted results.
            if (!concerned || medicinePairsDone.contains(medicinePair))
                continue;
            medicinePairsDone.insert(medicinePair);
            // The array text ends in '[' until the first card, so every card after the first gets
            // a leading comma.
            if (!cards.endsWith('['))
                cards += ',';
            cards += pairCard(check.results, e.entries, code1, code2, a.name, b.name);
        }
    }
    if (!unknown.isEmpty()) {
        // The Markdown lists at most 50 codes and then one line counting the rest, for example 53
        // codes give 50 lines and a line for the other 3. The extension carries all of them.
        constexpr int listed = 50;
        QStringList lines;
        for (int i = 0; i < unknown.size() && i < listed; ++i)
            lines << QStringLiteral("- ") + markdownEscaped(unknown.at(i));
        if (unknown.size() > listed)
            lines << tr("- … és még %1").arg(unknown.size() - listed);
        QByteArray detail;
        appendJsonString(detail,
                         tr("Ezeket a kódokat a Tavrex referenciaadatbázisa nem ismeri, kölcsönhatásukat nem vizsgálta:\n\n")
                             + lines.join(QLatin1Char('\n')));
        QByteArray extension = "{\"unknownCodes\":[";
        for (int i = 0; i < unknown.size(); ++i) {
            if (i > 0)
                extension += ',';
            appendJsonString(extension, unknown.at(i));
        }
        extension += "]}";
        if (!cards.endsWith('['))
            cards += ',';
        appendCard(cards, detail, extension, QLatin1StringView("info"), sourceJson(),
                   tr("%1 gyógyszerkódot nem ismer a referenciaadatbázis; ezek kimaradtak a vizsgálatból").arg(unknown.size()));
    }
    cards += "]}";
    return cards;
}

} // namespace tavrex
