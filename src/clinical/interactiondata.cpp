/*
 * Every function here works on one row index or one list of codes and keeps no state between
 * calls. rawRow and correctedLevel turn a row of the interaction query into upper-cased fields and
 * a final level. joinAbsorption widens a row with its absorption matches, and distinctKey gives
 * those widened rows a text key so equal ones can be merged. pickRows and partnerRows gather row
 * indexes, then sort and deduplicate them, so the rows come out in table order.
 */
#define QT_USE_QSTRINGBUILDER
// The interaction engine's rows: a row of the interaction query read and its
// level corrected, the joins and the DISTINCT of the query done in memory,
// and the rows of a drug picked by partner or from the whole tables.
#include "clinical/interactiondata.h"

#include "core/jetfunctions.h"
#include "core/textutil.h"

#include <cmath>

namespace tavrex::interaction {

RawRow rawRow(const Rows &rows, int i)
{
    RawRow w;
    // Columns 0 to 10 are read in order: text is upper-cased, a missing level becomes noLevel, and
    // a missing k1 or k2 becomes 0.
    w.f1 = upperText(textOf(rows.at(i, 0)));
    w.a1 = upperText(textOf(rows.at(i, 1)));
    w.a2 = upperText(textOf(rows.at(i, 2)));
    w.h = upperText(textOf(rows.at(i, 3)));
    w.level = intOr(rows.at(i, 4), noLevel);
    w.k1 = intOr(rows.at(i, 5), 0);
    w.k2 = intOr(rows.at(i, 6), 0);
    w.f2 = upperText(textOf(rows.at(i, 7)));
    w.t = upperText(textOf(rows.at(i, 8)));
    w.l = upperText(textOf(rows.at(i, 9)));
    w.n = upperText(textOf(rows.at(i, 10)));
    return w;
}

int correctedLevel(const RawRow &w, bool found, int value, bool *overridden)
{
    int level = w.level;
    // The level changes only when either side is "S", h is "S" and the level is below 8. It gets
    // k1 when a1 sorts at or before a2, and k2 otherwise. For example, level 3 with a1 "S", a2 "T"
    // and k1 2 gives 5; a found table value of 4 is then lower, so 4 is returned and overridden is
    // set.
    if ((w.a1 == QLatin1String("S") || w.a2 == QLatin1String("S")) && w.h == QLatin1String("S") && w.level < 8)
        level = w.a1.compare(w.a2) <= 0 ? w.level + w.k1 : w.level + w.k2;
    *overridden = found && value < level;
    return *overridden ? value : level;
}

QString groupKey(const RowValue &v)
{
    // A null maps to a one-character marker so that it stays apart from an empty text.
    return v.isNull() ? QStringLiteral("\x01") : foldKey(textOf(v));
}

void pickRows(const Rows &whole, const QHash<QString, std::vector<int>> &byCode, const QStringList &codes,
              Rows &out)
{
    std::vector<int> picked;
    for (const QString &code : codes) {
        const auto it = byCode.constFind(foldKey(code));
        if (it != byCode.constEnd())
            picked.insert(picked.end(), it->begin(), it->end());
    }
    // A row named by two codes is copied only once, and the output keeps the whole table's row
    // order.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    out.cols = whole.cols;
    out.names = whole.names;
    out.values.clear();
    out.values.reserve(picked.size() * size_t(whole.cols));
    for (int i : picked)
        for (int c = 0; c < whole.cols; ++c)
            out.values.push_back(whole.at(i, c));
}

QString distinctKey(const RowValue *values)
{
    // Columns 0 to 3 and 7 to 9 compare as folded text; the other columns are keyed by their type
    // tag and value.
    static const bool textColumn[11] = {true, true, true, true, false, false, false, true, true, true, false};
    QString key;
    for (int c = 0; c < 11; ++c) {
        const RowValue &v = values[c];
        key += QChar(0x1f);
        if (v.isNull()) {
            key += QChar(1);
        } else if (textColumn[c]) {
            key += QChar(2) + foldKey(textOf(v));
        } else if (v.typeId() == QMetaType::LongLong) {
            key += QChar(3) + QString::number(v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            // A whole-number double below 9e15 takes the integer tag, so 2.0 and 2 give the same
            // key; any other double is written with 17 significant digits.
            if (d == std::floor(d) && std::fabs(d) < 9e15)
                key += QChar(3) + QString::number(qlonglong(d));
            else
                key += QChar(4) + QString::number(d, 'g', 17);
        } else if (v.typeId() == QMetaType::QByteArray) {
            key += QChar(6) + QString::fromLatin1(v.toByteArray().toHex());
        } else {
            key += QChar(5) + v.toString();
        }
    }
    return key;
}

void joinAbsorption(const Rows &rows, int index, const FelszivTable &felsziv, std::vector<RowValue> &out)
{
    // This single pair of nulls lets a code with no absorption rows still give one row with null
    // absorption fields, much like an outer join.
    static const QList<QPair<RowValue, RowValue>> none{qMakePair(RowValue(), RowValue())};
    const RowValue &f1 = rows.at(index, F1), &f2 = rows.at(index, F2);
    const auto m1 = felsziv.byCode.constFind(foldKey(textOf(f1)));
    const auto m2 = felsziv.byCode.constFind(foldKey(textOf(f2)));
    const auto &first = f1.isNull() || m1 == felsziv.byCode.constEnd() ? none : *m1;
    const auto &second = m2 == felsziv.byCode.constEnd() ? none : *m2;
    // One output row is made for each pair of matches, so 2 matches on the first drug and 3 on the
    // second give 6 rows.
    for (const auto &x : first)
        for (const auto &y : second)
            out.insert(out.end(), {f1, x.first, y.first, rows.at(index, Mode), rows.at(index, Level), x.second,
                                   y.second, f2, rows.at(index, TextId), rows.at(index, LitId),
                                   rows.at(index, InterId)});
}

pairfast::AdmCodes admCodes(const DrugRecord &a, const DrugRecord &b)
{
    const QString p = QStringLiteral("P");
    pairfast::AdmCodes adm;
    adm.same = jetCompare(a.admCode, b.admCode) == 0;
    adm.bothP = jetCompare(a.admCode, p) == 0 && jetCompare(b.admCode, p) == 0;
    return adm;
}

std::vector<int> partnerRows(const FoldIndex &index, const QStringList &codes)
{
    std::vector<int> picked;
    for (const QString &code : codes) {
        const auto range = index.equal_range(code);
        for (auto it = range.first; it != range.second; ++it)
            picked.push_back(it->second);
    }
    // Two codes that reach the same row would otherwise list it twice.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    return picked;
}

} // namespace tavrex::interaction
