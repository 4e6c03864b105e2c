#pragma once
// The legislation window's statements, its entry texts and links, and the
// order in which it lists law entries. A law entry is named by the pair
// REND_ID (kind of subsidy point, "EU100") and RENDELET_KOD (the point's
// code: a number, optionally "/" or "\" and a suffix, "12/b").
//
// Every value enters a statement quoted through quotedStr(), except the
// number of a point's code, which is compared unquoted with
// PUPHA_EUPONTOK.KODSZAM and is therefore used only when it is digits alone.
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrex {

// The first 50 law entries of the packs' links (the window opened without a pack).
QString lawListAllStatement();
// The law entries of a code: a nine-character code is a TTT code (the pack's
// entries), any other a BNO code taken as a prefix (the diagnosis' entries).
QString lawListStatement(const QString &code);
// The entries whose text holds the trimmed, upper-cased search text.
QString lawTextSearchStatement(const QString &searchText);
// The text of one entry (all columns), and its first column only.
QString lawTextStatement(const QString &rendId, const QString &rendKod);
QString lawExcerptStatement(const QString &rendId, const QString &rendKod);
// The specialties entitled to prescribe under an entry. Empty when the
// number part of rendKod is not a whole number (nothing to look for).
QString lawEligibilityStatement(const QString &rendId, const QString &rendKod);
// The packs that fall under an entry, by name.
QString lawProductsStatement(const QString &rendId, const QString &rendKod);
// Every entry with its text, for the index.
QString lawIndexStatement();

// The entry text of a list: RENDELET_KOD + "(" + REND_ID + ")".
QString lawEntryText(const QString &rendKod, const QString &rendId);
// The key of an entry text as the list page reads it back: the code
// upper-cased before the first "(", the id between "(" and ")" with "Ü"
// turned into "U", upper-cased.
struct LawEntryKey {
    QString rendId;
    QString rendKod;
};
LawEntryKey lawEntryKey(const QString &entryText);

// The display text of an entry in the index: "12/b (eü90)".
QString lawIndexTitle(const QString &rendKod, const QString &rendId);

// Law order: texts with a leading number by that number (2 before 10), texts
// without one first, the rest compared without regard to case.
QStringList lawOrder(const QStringList &texts);

// The href of an entry's page (the local-link command LAW).
QString lawLinkHref(const QString &rendId, const QString &rendKod);

// What a LAW link carries: its lines are name=value pairs.
struct LawLinkArgs {
    QString rendId;
    QString rendKod;
    QString highLight;
};
LawLinkArgs parseLawArgument(const QString &argument);

// The TTT code of a product link of an entry page ("\TTT\" + code +
// "\valami", either separator) from the target of a navigation; nothing for
// any other target.
std::optional<QString> productLinkTtt(const QString &target);

} // namespace tavrex
