/*
 * Builds SQLite reference databases through the program's Database class. schemaFile, schemaScript
 * and schemaCollation read the schema script and fill in its collation, and createSchemaDatabase
 * runs the script in one transaction. insertRow and its per-table wrappers add single rows with
 * bound values. generateDatabase fills a created database from a seeded random generator inside
 * one transaction, so the same seed and counts give the same rows, and it reports the ids it made.
 * The insert helpers only return false and never say why SQLite failed.
 */
#pragma once
// Reference databases for the interaction engine: an empty file with the
// schema, a few row helpers, and a generated database with many drugs and
// interactions (every branch of the engine occurs in it). Header only, so that
// the benchmarks can use it too.
#include "core/database.h"
#include "core/drugsearchkeys.h"
#include "core/jetsql.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

namespace tavrex::testfixture {

// The schema file; programs without TAVREX_SOURCE_DIR set it before use.
inline QString &schemaFile()
{
#ifdef TAVREX_SOURCE_DIR
    static QString path = QStringLiteral(TAVREX_SOURCE_DIR "/tools/sampledb/schema.sql");
#else
    static QString path;
#endif
    // This returns the static itself, so a path assigned through the reference is what every later
    // call reads.
    return path;
}

// The schema script with its text-column token resolved. The collation named
// on its "@collation" line is used when the database layer knows it, else the
// layer's own.
inline QString schemaScript(const QString &collation)
{
    QFile f(schemaFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = withDrugSearchKeys(QString::fromUtf8(f.readAll()));
    // Every @TEXT@ token becomes a text type with the given collation. An unreadable file gives an
    // empty script.
    return text.replace(QStringLiteral("@TEXT@"), QStringLiteral("TEXT COLLATE ") + collation);
}

inline QString schemaCollation()
{
    QFile f(schemaFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression re(QStringLiteral("@collation\\s+(\\w+)"));
    // Takes the word that follows "@collation" and any whitespace. If there is no such line or no
    // file, the result is empty.
    return re.match(QString::fromUtf8(f.readAll())).captured(1);
}

// Creates path with the schema; false and error on failure.
inline bool createSchemaDatabase(Database &db, const QString &path, QString *error)
{
    if (!db.create(path)) {
        *error = db.lastError();
        return false;
    }
    // The candidates, in order, are the schema's own collation and then JETNOCASE; empty names are
    // skipped.
    QStringList names{schemaCollation(), QStringLiteral("JETNOCASE")};
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        // a scratch file: no waiting for the disk
        db.executeNative(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;"));
        // BEGIN and COMMIT around the whole script mean a failed attempt leaves no half-built
        // schema.
        if (db.executeNative(QStringLiteral("BEGIN;\n") + schemaScript(name) + QStringLiteral("\nCOMMIT;")))
            return true;
        db.executeNative(QStringLiteral("ROLLBACK"));
        *error = db.lastError();
        // Only a failure whose message mentions a collation moves on to the next name; any other
        // error ends the call at once.
        if (!error->contains(QLatin1String("collation")))
            return false;
        db.close();
        // The file is deleted and created again so the next collation starts from an empty
        // database. If every name fails, an empty file is left behind.
        QFile::remove(path);
        if (!db.create(path)) {
            *error = db.lastError();
            return false;
        }
    }
    return false;
}

// INSERT with bound values (QString, integer or a null QVariant).
inline bool insertRow(Database &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // Table and column names go into the SQL unquoted, so they must be plain identifiers.
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        // A null or invalid QVariant binds NULL, and an int or qlonglong binds an integer. Every
        // other type, doubles included, binds its string form.
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
    // One step is enough for an INSERT. Any result other than SQLITE_DONE, such as a constraint
    // failure, returns false.
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

struct DrugRow {
    QString qmtId, ttt, qmthatkod, admFi, admInt, ogyi, name, pack, alkId;
};

inline bool insertDrug(Database &db, const DrugRow &r)
{
    return insertRow(db, QStringLiteral("GY_GYOGYSZER"),
                     {"QMT_ID", "TTT_OEP", "QMTHATKOD", "ADM_FI", "ADM_INT", "QMTOGYI_FI", "GY_NEV", "GY_KISZ", "ALK_ID"},
                     {r.qmtId, r.ttt, r.qmthatkod, r.admFi, r.admInt, r.ogyi, r.name, r.pack, r.alkId});
}

// level: an int, a text, or a null QVariant.
inline bool insertInteraction(Database &db, const QString &f1, const QString &f2, const QString &mode,
                              const QVariant &level, const QString &text, const QString &lit, qlonglong id)
{
    return insertRow(db, QStringLiteral("INTERAKCIO"),
                     {"qmthat_fi", "qmthatuj", "int_hatas", "int_szint", "inttxt_fi", "intirod_fi", "inter_id"},
                     {f1, f2, mode, level, text, lit, id});
}

inline bool insertFelsziv(Database &db, const QString &code, const QString &route, int correction)
{
    return insertRow(db, QStringLiteral("INT_FELSZIV"), {"qmthat_fi", "intadm_fi", "intfelkor"},
                     {code, route, correction});
}

inline bool insertOgyi(Database &db, qlonglong interId, const QString &ogyi, const QVariant &level)
{
    return insertRow(db, QStringLiteral("INTER_OGYI"), {"INTER_FI", "qmtogyi_fi", "INT_OSZINT"}, {interId, ogyi, level});
}

inline bool insertParallel(Database &db, const QString &k1, const QString &k2, const QString &dir1,
                           const QString &kind1, const QString &dir2, const QString &kind2)
{
    return insertRow(db, QStringLiteral("INTER_PAR"),
                     {"QMTHATKOD1", "QMTHATKOD2", "HATIRANY1", "HATAS1", "HATIRANY2", "HATAS2"},
                     {k1, k2, dir1, kind1, dir2, kind2});
}

inline bool insertCombination(Database &db, const QString &combination, const QString &component)
{
    return insertRow(db, QStringLiteral("GY_KOMBINACIO"), {"QMTKOMB_ID", "QMTHAT_FI"}, {combination, component});
}

inline bool insertIngredientName(Database &db, const QString &code, const QString &name)
{
    return insertRow(db, QStringLiteral("DICT_QMTHATOKOD"), {"QMTHAT_ID", "QMTHATNEV"}, {code, name});
}

// A generated reference database. Ingredient codes are 8 characters whose
// leading 5, 4, 3 and 1 characters are their groups; interactions are recorded
// at every level, in every mode (some in lower case), with missing and
// non-numeric levels, route corrections, OGYI overrides, parallel effects,
// combination products, comma-separated code lines and TTT codes.
struct Generated {
    QStringList qmtIds; // every drug's QMT id
    QStringList ttts;   // TTT codes of the drugs that have one
};

inline bool generateDatabase(Database &db, int ingredients, int drugCount, int interactions, quint32 seed,
                             Generated *out)
{
    QRandomGenerator rng(seed);
    // pick draws a uniform element and needs a non-empty list, so ingredients must be at least 1.
    auto pick = [&](const QStringList &list) { return list[int(rng.bounded(quint32(list.size())))]; };
    const QString letters = QStringLiteral("ABCDEFGHJKLMNPRSTV");
    QStringList codes;
    QStringList groups;
    for (int i = 0; i < ingredients; ++i) {
        // a small tree: 4 first letters, 3 three-letter groups, ...
        QString c;
        // The letters come from the first four, three and three entries of letters, and the digits
        // range from 0 to 2 and from 0 to 3, so many codes share prefixes. For i equal to 7 this
        // may give BAC12007, whose groups BAC12, BAC1, BAC and B are each recorded once. Below
        // 1000 ingredients, every code has 8 characters.
        c += letters[int(rng.bounded(4))];
        c += letters[int(rng.bounded(3))];
        c += letters[int(rng.bounded(3))];
        c += QString::number(rng.bounded(3));
        c += QString::number(rng.bounded(4));
        c += QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        codes << c;
        for (int n : {5, 4, 3, 1})
            if (!groups.contains(c.left(n)))
                groups << c.left(n);
    }
    if (!db.executeNative(QStringLiteral("BEGIN")))
        return false;
    bool ok = true;
    for (const QString &c : codes)
        ok = insertIngredientName(db, c, QStringLiteral("Hatóanyag ") + c) && ok;
    for (const QString &g : groups)
        ok = insertIngredientName(db, g, QStringLiteral("Csoport ") + g) && ok;
    const QStringList routes{QStringLiteral("O"), QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("T")};
    const QStringList adms{QStringLiteral("O"), QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("S"),
                           QStringLiteral("o")};
    const QStringList ogyis{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QString()};
    // drugs
    for (int i = 0; i < drugCount; ++i) {
        DrugRow r;
        // Ids are Q plus 12 digits, so i equal to 5 gives Q000000000005. About two drugs in three
        // also get a TTT code, 100000000 plus i in 9 digits, which is also listed in out.
        r.qmtId = QStringLiteral("Q%1").arg(i, 12, 10, QLatin1Char('0'));
        if (rng.bounded(3) != 0) {
            r.ttt = QStringLiteral("%1").arg(100000000 + i, 9, 10, QLatin1Char('0'));
            out->ttts << r.ttt;
        }
        // One draw in 20 makes a combination product with 2 to 4 component rows, a quarter of
        // which are two codes joined by a comma. One draw in 20 gives a comma-separated pair, one
        // gives a lower-case code padded with spaces, and the other 17 give a single plain code.
        const quint32 kind = rng.bounded(20);
        if (kind == 0) {
            r.qmthatkod = QStringLiteral("Y%1").arg(i, 7, 10, QLatin1Char('0'));
            const int parts = 2 + int(rng.bounded(3));
            for (int p = 0; p < parts; ++p) {
                QString component = pick(codes);
                if (rng.bounded(4) == 0)
                    component += QStringLiteral(",") + pick(codes);
                ok = insertCombination(db, r.qmthatkod, component) && ok;
            }
        } else if (kind == 1) {
            r.qmthatkod = pick(codes) + QStringLiteral(",") + pick(codes);
        } else if (kind == 2) {
            r.qmthatkod = QStringLiteral(" ") + pick(codes).toLower() + QStringLiteral(" ");
        } else {
            r.qmthatkod = pick(codes);
        }
        r.admFi = pick(adms);
        // About one drug in five gets no route for interactions.
        r.admInt = rng.bounded(5) == 0 ? QString() : pick(routes);
        r.ogyi = pick(ogyis);
        r.name = QStringLiteral("Gyógyszer %1").arg(i);
        r.pack = QStringLiteral("%1x").arg(10 + int(rng.bounded(50)));
        r.alkId = QString::number(5000 + i);
        ok = insertDrug(db, r) && ok;
        out->qmtIds << r.qmtId;
    }
    // route corrections: about a third of the codes, one or two routes each
    for (const QString &c : codes + groups) {
        if (rng.bounded(3) != 0)
            continue;
        // Each chosen code gets one or two draws. A repeated route is skipped, so two draws may
        // still leave one row. Corrections range from -3 to 3.
        const int n = 1 + int(rng.bounded(2));
        QStringList used;
        for (int k = 0; k < n; ++k) {
            const QString route = pick(routes);
            if (used.contains(route))
                continue;
            used << route;
            ok = insertFelsziv(db, c, route, int(rng.bounded(7)) - 3) && ok;
        }
    }
    // interactions
    const QStringList modes{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("L"),
                            QStringLiteral("M"), QStringLiteral("s"), QStringLiteral("l")};
    for (int i = 0; i < interactions; ++i) {
        auto side = [&]() {
            const QString c = pick(codes);
            // A side is the group of its first 5, 4 or 3 characters one time in 10 each, its first
            // letter one time in 40, and otherwise the full code.
            switch (rng.bounded(10)) {
            case 0: return c.left(5);
            case 1: return c.left(4);
            case 2: return c.left(3);
            case 3: return rng.bounded(4) == 0 ? c.left(1) : c;
            default: return c;
            }
        };
        QVariant level;
        // The level is missing 1 time in 25, the text n.a. 1 time in 25, and otherwise an integer
        // from 1 to 9.
        switch (rng.bounded(25)) {
        case 0: level = QVariant(); break;
        case 1: level = QStringLiteral("n.a."); break;
        default: level = int(1 + rng.bounded(9)); break;
        }
        // Ids count from 1, so an OGYI override, added for about one interaction in six with a
        // level from 1 to 8, refers to the row just written.
        const qlonglong id = i + 1;
        ok = insertInteraction(db, side(), side(), pick(modes), level, QString::number(100 + rng.bounded(400)),
                               QString::number(1 + rng.bounded(300)), id)
             && ok;
        if (rng.bounded(6) == 0)
            ok = insertOgyi(db, id, pick(ogyis), int(1 + rng.bounded(8))) && ok;
    }
    // parallel effects: groups of rows sharing direction and kind
    const QStringList dirs{QStringLiteral("+"), QStringLiteral("-")};
    const QStringList kinds{QStringLiteral("QT"), QStringLiteral("SEROTONIN"), QStringLiteral("VÉRZÉS")};
    // There are interactions / 20 groups, for example 50 for 1000 interactions. Each group has 2
    // to 4 rows sharing both directions and kinds, with codes randomly kept whole or cut to 5 and
    // 4 characters.
    for (int i = 0; i < interactions / 20; ++i) {
        const QString a = pick(codes), b = pick(codes);
        const QString d1 = pick(dirs), k1 = pick(kinds), d2 = pick(dirs), k2 = pick(kinds);
        const int rows = 2 + int(rng.bounded(3));
        for (int r = 0; r < rows; ++r)
            ok = insertParallel(db, rng.bounded(2) ? a : a.left(5), rng.bounded(2) ? b : b.left(4), d1, k1, d2, k2)
                 && ok;
    }
    // The transaction is committed even when a row failed. The result is false if the commit or
    // any insert failed.
    ok = db.executeNative(QStringLiteral("COMMIT")) && ok;
    return ok;
}

} // namespace tavrex::testfixture
