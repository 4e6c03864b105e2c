#pragma once
// The herb interaction page ("herbs.htm"): the herbs and foods a pack
// interacts with, most severe first, each Hungarian name once, with who
// changes what and which substances the herb holds.
//
// The herb dictionary is read once, when the drug window is made. A pack
// names its herbs in INT_HERBS as ids separated by "#".
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

class Database;

class HerbDictionary {
public:
    // The record fields after the id, numbered from 1 as in the statement.
    enum Field {
        Name = 1, HerbAtc, HerbEffect, HerbLevel, HerbDanger, Severity, DrugEffect, DrugLevel, HungarianName,
        IngredientCodes, DrugDanger, Substances, Description, FieldCount = Description
    };

    static QString statement();
    // Reads HERBS; on an error the dictionary stays empty and the diary tells.
    bool load(Database *db);
    // Adds one record (the 13 fields after the id, trimmed on the way in).
    void add(const QString &id, const QStringList &fields);
    void clear();

    int count() const { return int(m_records.size()); }
    bool contains(const QString &id) const { return m_records.contains(id); }
    // The severity of an id: JELENTŐSÉG as an integer, 9 when it is not a
    // number or the id is unknown.
    int severity(const QString &id) const;
    // A field of a record ("" for an unknown id or field).
    QString field(const QString &id, int field) const;

private:
    QHash<QString, QStringList> m_records;
    QHash<QString, int> m_severity;
};

class HerbPage {
public:
    explicit HerbPage(const HerbDictionary &herbs) : m_herbs(herbs) {}

    // The ids of an INT_HERBS text, one per "#"-separated part.
    static QStringList splitIds(const QString &herbIds);
    // The ids sorted most severe first by the exchange rule of the page;
    // progress(i + 1, count) after each outer step.
    QStringList sortedIds(QStringList ids, const std::function<void(int, int)> &progress = {}) const;

    // The composed page for a pack (its INT_HERBS, HATONEV and GY_NEV).
    QString html(const QString &herbIds, const QString &ingredient, const QString &drugName,
                 const std::function<void(int, int)> &progress = {}) const;
    // Writes "herbs.htm" into the work folder; its path, "" when it could not be written.
    QString write(const QString &herbIds, const QString &ingredient, const QString &drugName,
                  const std::function<void(int, int)> &progress = {}) const;

    // Pieces of a herb's section (escaped markup).
    QString severitySentence(const QString &id) const;
    QString sectionTitle(const QString &id, const QString &ingredient) const;
    QString articleText(const QString &id, const QString &drugName) const;
    // One effect sentence of a subject (markup) with a direction and a danger text.
    static QString effect(const QString &subject, const QString &direction, const QString &danger);

    static QString caption();
    static constexpr int clientWidth = 790;

private:
    const HerbDictionary &m_herbs;
};

} // namespace tavrex
