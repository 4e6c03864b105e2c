/*
 * Loads the names and synonyms of DICT_BNO into a flat list of code and text, plus a NearNameIndex
 * keyed by list position. Near matches are answered by mapping the index's hits back through that
 * list. load() resets the object on entry and again on a read or build failure, leaving it empty.
 * loadInBackground() runs load() on a worker thread over its own read-only connection.
 */
#include "diagnoses/bnosuggestions.h"

#include "core/rowreader.h"

#include <algorithm>

namespace tavrex::bno {

bool Suggestions::load(Database *db, const std::atomic<bool> *cancel)
{
    *this = Suggestions();
    QStringList columns{QStringLiteral("BNO_KOD"), QStringLiteral("BNO_NEV")};
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("SZIN%1").arg(i);
    RowReader q(db, QStringLiteral("select ") + columns.join(QStringLiteral(", "))
                        + QStringLiteral(" from DICT_BNO order by BNO_KOD"));
    if (!db || !q.isValid())
        return false;
    while (q.next()) {
        const QString code = q.text(0).trimmed();
        for (int c = 1; c < columns.size(); ++c) {
            const QString text = q.text(c).trimmed();
            if (text.isEmpty())
                continue;
            // The id given to the index is the position the text takes in m_texts on the next
            // line; find() uses it to read the text back.
            m_index.add(text, int(m_texts.size()), true);
            m_texts.push_back({code, text});
        }
        // Cancel is checked only after a row that leaves the text count at a multiple of 1024,
        // e.g. 1024 or 2048.
        if ((m_texts.size() & 0x3FF) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            break;
    }
    if (!q.error().isEmpty() || !m_index.build(cancel)) {
        *this = Suggestions();
        return false;
    }
    m_texts.shrink_to_fit();
    return true;
}

std::future<std::shared_ptr<const Suggestions>> Suggestions::loadInBackground(const QString &path,
                                                                            std::shared_ptr<std::atomic<bool>> cancel)
{
    return std::async(std::launch::async, [path, cancel] {
        auto suggestions = std::make_shared<Suggestions>();
        // A connection of this thread's own, closed before the thread ends.
        Database db;
        if (db.open(path, Database::ReadOnly))
            suggestions->load(&db, cancel.get());
        db.close();
        return std::shared_ptr<const Suggestions>(std::move(suggestions));
    });
}

QVector<Suggestion> Suggestions::find(const QString &typed, int max) const
{
    QVector<Suggestion> out;
    // Several texts of a diagnosis may come close: its closest one counts.
    for (const NearNameIndex::Match &match : m_index.find(typed, max * 4)) {
        const Text &t = m_texts[size_t(match.id)];
        const bool known = std::any_of(out.cbegin(), out.cend(), [&t](const Suggestion &s) { return s.code == t.code; });
        if (known)
            continue;
        out.push_back({t.code, t.text, match.edits});
        if (out.size() >= max)
            break;
    }
    return out;
}

} // namespace tavrex::bno
