#pragma once
// The diagnoses a search text typed with slips may mean, offered when the
// search finds none ("Erre gondolt?"): names and synonyms within a few edits
// of the text or of the start of one of their words (the search itself
// finds a text anywhere in them), one per diagnosis, closest first.
#include "core/database.h"
#include "core/nearnames.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace tavrex::bno {

struct Suggestion {
    QString code;
    QString text; // the name or synonym that came close; searched when chosen
    int edits = 0;
};

class Suggestions {
public:
    static constexpr int maxSuggestions = 8;

    // Reads the names and synonyms of DICT_BNO and indexes them; false (and
    // empty) on an error or soon after *cancel turns true.
    bool load(Database *db, const std::atomic<bool> *cancel = nullptr);
    // The same on a worker thread over a connection of its own (the file
    // opened again, read-only); the result is empty when it could not be read.
    static std::future<std::shared_ptr<const Suggestions>> loadInBackground(const QString &path,
                                                                          std::shared_ptr<std::atomic<bool>> cancel);
    bool isLoaded() const { return m_index.isBuilt(); }

    QVector<Suggestion> find(const QString &typed, int max = maxSuggestions) const;

private:
    struct Text {
        QString code;
        QString text;
    };
    std::vector<Text> m_texts;
    NearNameIndex m_index;
};

} // namespace tavrex::bno
