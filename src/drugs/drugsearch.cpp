#include "drugs/drugsearch.h"

#include "core/datamodule.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/rowreader.h"
#include "core/textutil.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavrex {

namespace {

const QLatin1StringView AtcSeparator{" -  "};

// Upper bound of a prefix range: sorts after every text that begins with
// the prefix under the database's text collation.
QString afterPrefix(const QString &prefix)
{
    return prefix + QString::fromUcs4(U"\U0010FFFF", 1);
}

// "column >= 'C09' AND column < 'C0:'": a range of the column's index that
// holds every text "column like 'C09%'" matches, for a prefix of ASCII
// letters and digits (empty for any other). Under the column's collation
// texts compare by their case-folded characters, so a text that begins with
// the folded prefix sorts at or after the prefix and before the prefix whose
// last folded character is raised by one.
QString prefixRange(const QString &column, const QString &prefix)
{
    if (prefix.isEmpty())
        return {};
    for (const QChar c : prefix)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return {};
    const QChar last = prefix.back().toLower();
    const QString upper = prefix.left(prefix.size() - 1) + QChar(char16_t(last.unicode() + 1));
    return column + QStringLiteral(" >= ") + quotedStr(prefix) + QStringLiteral(" AND ") + column
           + QStringLiteral(" < ") + quotedStr(upper);
}

} // namespace

DrugSearch::DrugSearch(Database *db)
{
    setDatabase(db);
}

DrugSearch::~DrugSearch()
{
    cancelPendingIndex();
}

void DrugSearch::setDatabase(Database *db)
{
    cancelPendingIndex();
    m_db = db;
    m_index.clear();
    m_nearNames.reset();
    m_nameKeys = NameKeysUnknown;
    m_ingredientKeys = NameKeysUnknown;
    m_qGy.setDatabase(db);
    m_qBno.setDatabase(db);
}

// ---- statement texts ----------------------------------------------------------

QString DrugSearch::baseStatement()
{
    return QStringLiteral("Select distinct g.* from GY_Gyogyszer g #JOIN#  where g.QMT_ID is not null ");
}

QString DrugSearch::orderClause()
{
    return QStringLiteral(" order by TT asc, GY_NEV, GY_KISZ");
}

QString DrugSearch::headStatement()
{
    return replaceText(baseStatement(), QStringLiteral("#JOIN#"), QString());
}

QString DrugSearch::typeAheadStatement(const QString &boxText, const QString &dictionary)
{
    const QString t = trimUpper(boxText);
    if (t.isEmpty())
        return {};
    QString sql = QStringLiteral("select distinct NEV, TIPUS, KERESO from ") + dictionary
                  + QStringLiteral(" WHERE NAGYNEV LIKE ") + quotedStr(t + QLatin1Char('%'));
    // The names that match begin with the text before the first wildcard;
    // the range lets the index on NAGYNEV find them without reading the
    // whole dictionary. The LIKE alone decides which rows are listed.
    qsizetype cut = t.size();
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('%') || t[i] == QLatin1Char('_')) {
            cut = i;
            break;
        }
    }
    const QString prefix = t.left(cut);
    if (!prefix.isEmpty())
        sql += QStringLiteral(" AND NAGYNEV >= ") + quotedStr(prefix) + QStringLiteral(" AND NAGYNEV < ")
               + quotedStr(afterPrefix(prefix));
    sql += QStringLiteral(" order by NEV");
    return sql;
}

bool DrugSearch::isTttCode(const QString &s)
{
    if (s.size() != 9)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool DrugSearch::isTttCodeTyped(const QString &s)
{
    if (s.isEmpty() || s.size() > 9)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool DrugSearch::isAtcPrefix(const QString &s)
{
    if (s.size() < 3 || s.size() > 7)
        return false;
    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    return s[0] >= QLatin1Char('A') && s[0] <= QLatin1Char('Z') && digit(s[1]) && digit(s[2]);
}

QString DrugSearch::aidStatement(int itemType, const QString &boxText, const QString &key)
{
    if (itemType == ItemAid)
        return QStringLiteral("select * from DICT_GYSE where UCase(NEV) like ")
               + quotedStr(upperText(QLatin1Char('%') + boxText + QLatin1Char('%')))
               + QStringLiteral(" AND TTT is not null order by NEV");
    if (itemType == ItemAidGroup)
        return QStringLiteral("select * from DICT_GYSE where ISO_KOD like ")
               + quotedStr(upperText(key + QLatin1Char('%'))) + QStringLiteral(" AND TTT is not null order by NEV");
    return {};
}

QString DrugSearch::tttStatement(const QString &ttt)
{
    return headStatement() + QStringLiteral(" AND TTT_OEP = ") + quotedStr(ttt) + QLatin1Char(' ') + orderClause();
}

// ---- type-ahead -------------------------------------------------------------------

void DrugSearch::setSearchText(const QString &text)
{
    m_text = text;
    m_picked = false;
    m_bnoFilter.clear();
    const QString sql = typeAheadStatement(text, m_dictionary);
    // While the worker thread reads the dictionary the statement answers.
    if (!sql.isEmpty() && m_useIndex && !m_index.isLoaded() && adoptPendingIndex(false) && !m_index.isLoaded())
        m_index.load(m_db);
    if (!sql.isEmpty() && m_useIndex && m_index.isLoaded()) {
        if (m_hooks.hideSlidePanels)
            m_hooks.hideSlidePanels();
        m_entries = m_index.entries(trimUpper(text));
        m_selected = m_entries.isEmpty() ? -1 : 0;
        m_suggestions = m_entries.isEmpty() ? m_index.accentFreeEntries(text, maxSuggestions)
                                             : QVector<TypeAheadEntry>();
        m_suggestionEdits = QVector<int>(m_suggestions.size(), 0);
        if (m_entries.isEmpty())
            appendEditedSuggestions(text);
        if (m_hooks.typeAheadFilled)
            m_hooks.typeAheadFilled();
    } else if (sql.isEmpty()) {
        m_entries.clear();
        m_suggestions.clear();
        m_suggestionEdits.clear();
        m_selected = -1;
        if (m_hooks.typeAheadCleared)
            m_hooks.typeAheadCleared();
    } else {
        QVector<TypeAheadEntry> entries;
        RowReader q(m_db, sql);
        while (q.next())
            entries.push_back({q.text(0), typeAheadItemType(RowValue(q, 1)), q.text(2)});
        if (!q.isValid() || !q.error().isEmpty()) {
            // The lists keep what they showed.
            if (m_hooks.typeAheadError)
                m_hooks.typeAheadError(q.error());
        } else {
            if (m_hooks.hideSlidePanels)
                m_hooks.hideSlidePanels();
            m_entries = std::move(entries);
            m_suggestions.clear();
            m_suggestionEdits.clear();
            m_selected = m_entries.isEmpty() ? -1 : 0;
            if (m_hooks.typeAheadFilled)
                m_hooks.typeAheadFilled();
        }
    }
    if (m_hooks.recordDrugSearch)
        m_hooks.recordDrugSearch(text);
}

bool DrugSearch::useTypeAheadIndex(bool on)
{
    if (m_pendingIndex.valid())
        adoptPendingIndex(true);
    adoptPendingNearNames(true);
    m_useIndex = on;
    if (!on) {
        m_index.clear();
        m_nearNames.reset();
        return true;
    }
    if (!m_index.isLoaded() && !m_index.load(m_db))
        return false;
    if (!m_nearNames)
        m_nearNames = buildNearNames(nearNameSource(m_index), nullptr);
    return true;
}

void DrugSearch::setDictionary(const QString &table)
{
    cancelPendingIndex();
    m_dictionary = table;
    m_index.clear();
    m_nearNames.reset();
    m_index.setTable(table);
}

void DrugSearch::useTypeAheadIndexWhenLoaded()
{
    cancelPendingIndex();
    m_useIndex = true;
    m_index.clear();
    m_nearNames.reset();
    const QString path = m_db && m_db->isOpen() ? m_db->path() : QString();
    if (path.isEmpty()) {
        m_index.load(m_db);
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelIndex = cancel;
    // The dictionary first (keystrokes use it as soon as it is handed
    // over), then the index of its names for the suggestions by edits.
    auto handOver = std::make_shared<std::promise<std::unique_ptr<TypeAheadIndex>>>();
    m_pendingIndex = handOver->get_future();
    m_pendingNearNames = std::async(std::launch::async, [path, table = m_dictionary, cancel, handOver] {
        auto index = std::make_unique<TypeAheadIndex>();
        index->setTable(table);
        // A connection of this thread's own, closed before the thread ends.
        Database db;
        if (db.open(path, Database::ReadOnly))
            index->load(&db, nullptr, cancel.get());
        db.close();
        const QStringList names = index->isLoaded() ? nearNameSource(*index) : QStringList();
        handOver->set_value(std::move(index));
        auto nearNames = buildNearNames(names, cancel.get());
#ifdef __GLIBC__
        // The load's scratch memory goes back to the system, not only to
        // the allocator's free lists.
        malloc_trim(0);
#endif
        return nearNames;
    });
}

QStringList DrugSearch::nearNameSource(const TypeAheadIndex &index)
{
    QStringList names;
    names.reserve(index.size());
    for (int row = 0; row < index.size(); ++row)
        names << index.upperName(row);
    return names;
}

std::shared_ptr<const NearNameIndex> DrugSearch::buildNearNames(const QStringList &names,
                                                                const std::atomic<bool> *cancel)
{
    if (names.isEmpty())
        return {};
    auto index = std::make_shared<NearNameIndex>();
    for (int row = 0; row < names.size(); ++row) {
        index->add(names[row], row);
        if ((row & 0xFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            return {};
    }
    if (!index->build(cancel))
        return {};
    return index;
}

bool DrugSearch::adoptPendingNearNames(bool wait)
{
    if (!m_pendingNearNames.valid())
        return true;
    if (!wait && m_pendingNearNames.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // The dictionary is handed over before its names are indexed.
    adoptPendingIndex(true);
    std::shared_ptr<const NearNameIndex> nearNames = m_pendingNearNames.get();
    m_cancelIndex.reset();
    if (m_index.isLoaded() && nearNames && nearNames->isBuilt())
        m_nearNames = std::move(nearNames);
    return true;
}

bool DrugSearch::suggestionIndexReady()
{
    adoptPendingIndex(false);
    adoptPendingNearNames(false);
    return m_useIndex && m_index.isLoaded() && m_nearNames;
}

bool DrugSearch::waitForSuggestionIndex()
{
    waitForTypeAheadIndex();
    adoptPendingNearNames(true);
    return m_useIndex && m_index.isLoaded() && m_nearNames;
}

void DrugSearch::appendEditedSuggestions(const QString &text)
{
    adoptPendingNearNames(false);
    if (!m_nearNames || m_suggestions.size() >= maxSuggestions)
        return;
    // Rows beyond the shown count: a name may stand on several rows, and
    // the names already offered are not offered twice.
    for (const NearNameIndex::Match &match : m_nearNames->find(text, maxSuggestions * 4, 1)) {
        if (match.id < 0 || match.id >= m_index.size())
            continue;
        const TypeAheadEntry entry = m_index.entryAt(match.id);
        const bool offered = std::any_of(m_suggestions.cbegin(), m_suggestions.cend(), [&entry](const auto &s) {
            return s.name.compare(entry.name, Qt::CaseInsensitive) == 0;
        });
        if (offered)
            continue;
        m_suggestions.push_back(entry);
        m_suggestionEdits.push_back(match.edits);
        if (m_suggestions.size() >= maxSuggestions)
            break;
    }
}

bool DrugSearch::adoptPendingIndex(bool wait)
{
    if (!m_pendingIndex.valid())
        return true;
    if (!wait && m_pendingIndex.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    std::unique_ptr<TypeAheadIndex> index = m_pendingIndex.get();
    // The worker may still be indexing the names: it can still be stopped.
    if (!m_pendingNearNames.valid())
        m_cancelIndex.reset();
    // A dictionary the worker could not read is read here, as without it.
    if (index && index->isLoaded())
        m_index = std::move(*index);
    return true;
}

void DrugSearch::cancelPendingIndex()
{
    if (!m_pendingIndex.valid() && !m_pendingNearNames.valid())
        return;
    if (m_cancelIndex)
        m_cancelIndex->store(true);
    if (m_pendingIndex.valid())
        m_pendingIndex.wait();
    if (m_pendingNearNames.valid())
        m_pendingNearNames.wait();
    m_pendingIndex = {};
    m_pendingNearNames = {};
    m_cancelIndex.reset();
}

bool DrugSearch::typeAheadIndexReady()
{
    adoptPendingIndex(false);
    return m_useIndex && m_index.isLoaded();
}

bool DrugSearch::waitForTypeAheadIndex()
{
    adoptPendingIndex(true);
    if (m_useIndex && !m_index.isLoaded())
        m_index.load(m_db);
    return m_useIndex && m_index.isLoaded();
}

bool DrugSearch::reloadTypeAheadIndex()
{
    cancelPendingIndex();
    m_index.clear();
    m_nearNames.reset();
    m_nameKeys = NameKeysUnknown;
    m_ingredientKeys = NameKeysUnknown;
    if (!m_useIndex || !m_index.load(m_db))
        return false;
    m_nearNames = buildNearNames(nearNameSource(m_index), nullptr);
    return true;
}

void DrugSearch::selectEntry(int index)
{
    if (index >= 0 && index < m_entries.size()) {
        m_selected = index;
        m_picked = true;
    }
}

bool DrugSearch::selectPrevious()
{
    // An arrow on the list is a choice, even where the selection cannot move.
    m_picked = m_picked || !m_entries.isEmpty();
    if (m_selected <= 0)
        return false;
    --m_selected;
    return true;
}

bool DrugSearch::selectNext()
{
    m_picked = m_picked || !m_entries.isEmpty();
    if (m_selected < 0 || m_selected + 1 >= m_entries.size())
        return false;
    ++m_selected;
    return true;
}

void DrugSearch::acceptSuggestion(int index)
{
    if (index < 0 || index >= m_suggestions.size())
        return;
    const TypeAheadEntry entry = m_suggestions[index];
    m_entries = {entry};
    m_selected = 0;
    acceptTypeAheadItem();
}

void DrugSearch::acceptTypeAheadItem()
{
    // No entry for the text as typed, but exactly one when accents and case
    // are forgiven: that one is meant. A name reached by edits is only ever
    // taken by a click.
    if (m_entries.isEmpty() && accentOnlySuggestions() == 1) {
        acceptSuggestion(0);
        return;
    }
    if (m_selected >= 0 && m_selected < m_entries.size()) {
        const TypeAheadEntry entry = m_entries[m_selected];
        m_itemType = entry.itemType;
        m_itemKey = entry.key;
        m_aidGrid = m_itemType == ItemAid || m_itemType == ItemAidGroup;
        if (m_hooks.gridChosen)
            m_hooks.gridChosen(m_aidGrid);
        if (m_hooks.searchTextSet)
            m_hooks.searchTextSet(entry.name);
        setSearchText(entry.name);
    }
    if (!m_text.isEmpty())
        runSearch();
}

void DrugSearch::acceptOnEnter(bool listShown)
{
    if (!listShown || (!m_picked && isAtcPrefix(trimUpper(m_text))))
        searchTypedText();
    else
        acceptTypeAheadItem();
}

void DrugSearch::searchTypedText()
{
    if (m_aidGrid && isAtcPrefix(trimUpper(m_text))) {
        m_aidGrid = false;
        m_itemType = ItemNone;
        m_itemKey.clear();
        if (m_hooks.gridChosen)
            m_hooks.gridChosen(false);
    }
    if (!m_text.isEmpty())
        runSearch();
}

// ---- drug list ---------------------------------------------------------------------

DrugSearch::NameKeys DrugSearch::keysOf(const QString &table)
{
    // Only a key table that holds one key for every row is used (a file
    // imported before the keys existed has none); the trigram index over
    // the keys, where there is one, answers the glob.
    Query q(m_db);
    const QString keys = table + QStringLiteral("_KERESO");
    const auto exists = [&](const QString &name) {
        return q.open(QStringLiteral("select count(*) from sqlite_master where name = ") + quotedStr(name))
               && q.value(0).toLongLong() > 0;
    };
    if (!m_db || !exists(keys))
        return NameKeysAbsent;
    if (!q.open(QStringLiteral("select (select count(*) from ") + keys + QStringLiteral(") = (select count(*) from ")
                + table + QLatin1Char(')'))
        || q.value(0).toLongLong() != 1)
        return NameKeysAbsent;
    return exists(keys + QStringLiteral("_FTS")) ? NameKeysIndexed : NameKeysPresent;
}

QString DrugSearch::keyNarrowing(const QString &table, const QString &id, const QString &S, const QString &alias)
{
    NameKeys &known = table == QLatin1String("GY_GYOGYSZER") ? m_nameKeys : m_ingredientKeys;
    if (!m_narrowing)
        return {};
    if (known == NameKeysUnknown)
        known = keysOf(table);
    if (known == NameKeysAbsent)
        return {};
    const QString source = table + (known == NameKeysIndexed ? QStringLiteral("_KERESO_FTS") : QStringLiteral("_KERESO"));
    return alias + id + QStringLiteral(" in (select ") + id + QStringLiteral(" from ") + source + QStringLiteral(" where KERESO glob ")
           + quotedStr(jetLikeAsGlob(QLatin1Char('%') + S + QLatin1Char('%'))) + QLatin1Char(')');
}

QString DrugSearch::joinQuotedColumn(const QString &sql, bool *ok)
{
    QStringList values;
    RowReader q(m_db, sql);
    while (q.next())
        values << q.text(0);
    *ok = q.isValid() && q.error().isEmpty();
    if (!*ok) {
        m_lastError = q.error();
        return {};
    }
    return joinList(values, QStringLiteral(", "), true);
}

bool DrugSearch::expandIngredients(const QString &S, QString *I, QString *K)
{
    bool ok = true;
    const QString P = quotedStr(QLatin1Char('%') + S + QLatin1Char('%'));
    // With the ingredient keys the names whose key matches are found first
    // and the clause runs on those alone (the same names, see the packs).
    const QString keys = keyNarrowing(QStringLiteral("DICT_QMTHATOKOD"), QStringLiteral("QMTHAT_ID"), S);
    *I = joinQuotedColumn(QStringLiteral("select distinct QMTHAT_ID from DICT_QMTHATOKOD where ")
                              + (keys.isEmpty() ? QString() : keys + QStringLiteral(" AND "))
                              + QStringLiteral("UCase(QMTHATNEV) like ") + P,
                          &ok);
    if (!ok)
        return false;
    *K = joinQuotedColumn(
        QStringLiteral("select distinct QMTKOMB_ID from GY_KOMBINACIO where QMTHAT_FI in (") + *I + QLatin1Char(')'),
        &ok);
    return ok;
}

bool DrugSearch::composeFilter(const QString &s, bool takeLaw, QString *statement)
{
    const QString S = upperText(s);
    const QString P = quotedStr(QLatin1Char('%') + S + QLatin1Char('%'));
    const bool ttt = isTttCode(S);
    const bool atc = isAtcPrefix(S);

    // Ingredient expansion: packs of the ingredients (and of the combinations
    // holding them) whose name matches, even when the pack's own name does not.
    QString I, K, A;
    const qsizetype sep = S.indexOf(AtcSeparator);
    if (sep >= 0) {
        A = S.left(sep);
    } else if (!S.isEmpty() && !ttt && !atc) {
        // (A TTT or ATC text replaces the whole name clause, so its
        // expansion would be thrown away.)
        if (!expandIngredients(S, &I, &K))
            return false;
    }

    QString W;
    if (!S.isEmpty()) {
        const QString name = QStringLiteral("(UCase(g.GY_NEV) like ") + P + QStringLiteral(" or UCase(g.HATONEV) like ")
                             + P + QLatin1Char(')');
        // With the stored search keys the packs whose key matches are found
        // first and the name clause runs on those alone. The key matches
        // whenever the clause does (jetLikeAsGlob()), so the two together
        // select the same packs as the clause.
        const QString keys = keyNarrowing(QStringLiteral("GY_GYOGYSZER"), QStringLiteral("QMT_ID"), S, QStringLiteral("g."));
        if (!keys.isEmpty())
            W = QStringLiteral(" AND (") + keys + QStringLiteral(" AND ") + name + QLatin1Char(')');
        else
            W = QStringLiteral(" AND ") + name;
    }
    if (!I.isEmpty())
        W += QStringLiteral(" OR (g.QMTHATKOD in (") + I + QStringLiteral(")) ");
    if (!K.isEmpty())
        W += QStringLiteral(" OR (g.QMTHATKOD in (") + K + QStringLiteral(")) ");
    // The ATC clauses come with the index range their prefix lies in (the
    // clause still decides).
    if (!A.isEmpty()) {
        const QString range = m_narrowing ? prefixRange(QStringLiteral("atc_qmt"), A) : QString();
        const QString like = QStringLiteral("(atc_qmt like ") + quotedStr(A + QLatin1Char('%')) + QLatin1Char(')');
        W += range.isEmpty() ? QStringLiteral(" OR ") + like + QLatin1Char(' ')
                             : QStringLiteral(" OR (") + range + QStringLiteral(" AND ") + like + QStringLiteral(") ");
    }
    if (ttt)
        W = QStringLiteral(" AND (g.TTT_OEP = ") + quotedStr(S) + QLatin1Char(')');
    if (atc) {
        const QString range = m_narrowing ? prefixRange(QStringLiteral("g.ATC_QMT"), S) : QString();
        W = (range.isEmpty() ? QString() : QStringLiteral(" AND (") + range + QLatin1Char(')'))
            + QStringLiteral(" AND (g.ATC_QMT like ") + quotedStr(S + QLatin1Char('%')) + QLatin1Char(')');
    }

    QString L;
    if (m_lawFilter && m_lawFilter->pending) {
        if (!m_lawFilter->tttList.isEmpty())
            L = QStringLiteral(" AND TTT_OEP in(") + m_lawFilter->tttList + QStringLiteral(") ");
        if (takeLaw)
            m_lawFilter->pending = false;
    }

    QString E;
    if (!m_equivalenceGroup.isEmpty()) {
        E = QStringLiteral(" AND g.EGYENCSOPID=") + quotedStr(m_equivalenceGroup);
        W.clear();
    }

    QString B;
    const QString bno = trimBlanks(m_bnoFilter);
    if (!bno.isEmpty()) {
        const QString C = upperText(bno);
        const QString Q = quotedStr(C.left(3) + QLatin1Char('%'));
        if (!m_qBno.open(QStringLiteral("select a.atc_qmt from gy_atc_bno a where a.BNO_KOD like ") + Q
                         + QStringLiteral("\nunion Select distinct gy_gyogyszer.atc_qmt from gy_gyogyszer inner join "
                                          "gy_eupont_bno on gy_gyogyszer.ttt_oep = gy_eupont_bno.ttt  where BNO_KOD like ")
                         + Q)) {
            m_lastError = m_qBno.lastError();
            return false;
        }
        QStringList codes;
        for (int row = 0, n = m_qBno.recordCount(); row < n; ++row)
            codes << m_qBno.value(row, 0).toString();
        m_bnoAtcList = joinList(codes, QStringLiteral(", "), true);
        m_bnoCode = C;
        B = QStringLiteral(" AND g.atc_qmt in (") + m_bnoAtcList + QStringLiteral(") ");
    }

    QString F = W + L + B + E;
    if (trimBlanks(F).isEmpty())
        F = QStringLiteral(" AND EGYENCSOPID <> ''");
    *statement = headStatement() + QStringLiteral(" AND ( g.qmt_id is not null ") + F + QLatin1Char(')') + orderClause();
    return true;
}

QString DrugSearch::composeStatement(QString *error)
{
    const QString s = trimBlanks(m_text);
    if (s.size() == 1 || s.size() == 2)
        return {};
    QString statement;
    m_lastError.clear();
    if (!composeFilter(s, false, &statement) && error)
        *error = m_lastError;
    return statement;
}

void DrugSearch::runSearch()
{
    const QString s = trimBlanks(m_text);
    if (s.size() == 1 || s.size() == 2)
        return;
    m_lastError.clear();
    // A hand-over from the legislation window lists drugs, whichever grid was shown.
    if (m_aidGrid && !(m_lawFilter && m_lawFilter->pending)) {
        searchAids();
        if (m_hooks.hideTypeAhead)
            m_hooks.hideTypeAhead();
        return;
    }
    QString statement;
    if (composeFilter(s, true, &statement))
        openDrugList(statement);
    if (!m_lastError.isEmpty())
        writeDiaryError(QStringLiteral("AktualisKereses"), m_lastError);
    if (m_hooks.hideTypeAhead)
        m_hooks.hideTypeAhead();
}

void DrugSearch::searchAids()
{
    const QString sql = aidStatement(m_itemType, m_text, m_itemKey);
    if (sql.isEmpty())
        return;
    if (!openOnGy(sql))
        writeDiaryError(QStringLiteral("AktualisKereses"), m_lastError);
}

bool DrugSearch::openOnGy(const QString &statement)
{
    // Into a fresh query first: on an error the grid keeps its rows.
    Query q(m_db);
    if (!q.open(statement)) {
        m_lastError = q.lastError();
        return false;
    }
    m_qGy = std::move(q);
    if (m_hooks.listOpened)
        m_hooks.listOpened(m_qGy.recordCount());
    return true;
}

bool DrugSearch::openDrugList(const QString &statement)
{
    if (statement == m_qGy.sql() && m_qGy.isOpen())
        return false;
    if (m_hooks.busy)
        m_hooks.busy(true);
    m_aidGrid = false;
    if (m_hooks.drugListOpening)
        m_hooks.drugListOpening();
    const bool ran = openOnGy(statement);
    if (m_hooks.busy)
        m_hooks.busy(false);
    return ran;
}

bool DrugSearch::prefetch()
{
    // Steps every row (the pages land in the cache) and keeps none.
    RowReader rows(m_db, QStringLiteral("select * from gy_gyogyszer order by gy_nev"));
    while (rows.next()) {
    }
    return rows.isValid() && rows.error().isEmpty();
}

bool DrugSearch::searchByTtt(const QString &ttt)
{
    m_lastError.clear();
    const bool ran = openDrugList(tttStatement(ttt));
    if (!m_lastError.isEmpty())
        writeDiaryError(QStringLiteral("searchByTtt"), m_lastError);
    return ran;
}

void DrugSearch::savePreviousStatement()
{
    m_previousStatement = m_qGy.sql();
}

bool DrugSearch::showDrugsForBno(const QString &code, const QString &name)
{
    savePreviousStatement();
    if (m_hooks.searchTextSet)
        m_hooks.searchTextSet(QString());
    setSearchText(QString());
    m_bnoFilter = code;
    m_equivalenceGroup.clear();
    // The diagnosis's drugs are a drug list even when the aid grid was shown.
    if (m_aidGrid) {
        m_aidGrid = false;
        if (m_hooks.gridChosen)
            m_hooks.gridChosen(false);
    }
    m_lastError.clear();
    runSearch();
    const bool listed = m_lastError.isEmpty() && m_qGy.isOpen() && m_qGy.recordCount() > 0;
    if (listed && m_hooks.showBnoPanel)
        m_hooks.showBnoPanel(code, name);
    return listed;
}

void DrugSearch::back()
{
    if (m_hooks.hideSlidePanels)
        m_hooks.hideSlidePanels();
    if (m_previousStatement.isEmpty())
        return;
    m_lastError.clear();
    if (!openOnGy(m_previousStatement))
        writeDiaryError(QStringLiteral("Vissza"), m_lastError);
}

} // namespace tavrex
