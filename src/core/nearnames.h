#pragma once
// Names a text typed with slips may mean: every name within a few edits
// (a letter inserted, deleted or replaced, two neighbours swapped) of the
// typed text or of a prefix of the name, with case and accents ignored on
// both sides. A doctor still typing "amlodipn" is offered the names that
// begin with "amlodipin".
//
// Fill it with add(), then build() once (any thread); find() is const and
// may run on any thread after that. Names are kept folded, sorted, in one
// buffer; find() walks the sorted names as a trie, carrying the edit
// distance row of the typed text down each branch, and leaves a branch as
// soon as no name below can come within the allowed edits.
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

class NearNameIndex {
public:
    // Most edits ever forgiven.
    static constexpr int MaxEdits = 2;
    // Typed texts longer than this (folded) get no suggestions.
    static constexpr int MaxTypedLength = 64;

    // The edits forgiven for a typed text of length folded characters: none
    // below 3 (two letters are within two edits of nearly everything), one
    // up to 4, two from 5 on.
    static int editsAllowed(int length);
    // Case and accents removed ("Ámlodipin" -> "amlodipin").
    static std::u16string fold(const QString &text);
    // Restricted Damerau-Levenshtein (optimal string alignment) distance.
    static int distance(std::u16string_view a, std::u16string_view b);
    // The least distance between typed and a prefix of name (the whole name
    // included); what find() ranks by, done the plain way.
    static int prefixDistance(std::u16string_view typed, std::u16string_view name);

    // A name under the caller's id (several names may share an id, a name
    // may come more than once). With wordStarts every word of the name
    // counts as a start too: "magas vérnyomás" is also found as
    // "vérnyomás...".
    void add(const QString &name, int id, bool wordStarts = false);
    // Sorts what was added; gives up (false, index empty) soon after
    // *cancel turns true.
    bool build(const std::atomic<bool> *cancel = nullptr);
    bool isBuilt() const { return m_built; }
    int keyCount() const { return int(m_keys.size()); }
    // Bytes the index holds.
    size_t memoryBytes() const;

    struct Match {
        int id = 0;
        int edits = 0;
    };
    // The ids whose names come within editsAllowed() of typed, at most max,
    // one per id: fewer edits first, then names that share a longer start
    // with the typed text, then shorter names, then by name. Edits 0 are the
    // names that begin with the typed text once case and accents are
    // ignored; with minEdits 1 names that close are left out.
    QVector<Match> find(const QString &typed, int max, int minEdits = 0) const;
    // The same by comparing typed with every name in turn (the floor that
    // the benchmark sets find() against; tests check both agree).
    QVector<Match> findByScan(const QString &typed, int max, int minEdits = 0) const;

private:
    struct Key {
        uint32_t at = 0;   // first character in m_text
        uint16_t len = 0;  // characters from there to the end of the name
        uint16_t skip = 0; // characters of the name before the key (word starts)
        int32_t id = 0;
    };
    // A candidate packed so that integer order is rank order: edits, then
    // the longer shared start, the shorter name, the key's place.
    static uint64_t rankOf(int edits, int sharedStart, int nameLength, uint32_t key);
    std::u16string_view key(size_t k) const { return {m_text.data() + m_keys[k].at, m_keys[k].len}; }
    QVector<Match> best(std::vector<uint64_t> &candidates, int max) const;
    struct Walk;
    void walk(Walk &w, size_t lo, size_t hi, int depth, int pathBest) const;
    int sharedStart(const std::u16string &typed, size_t k, int from) const;

    std::u16string m_text;
    std::vector<Key> m_keys; // in key order once built
    bool m_built = false;
};

} // namespace tavrex
