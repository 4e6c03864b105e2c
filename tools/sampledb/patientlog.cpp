/*
 * Creates a practice's patient-traffic log, and optionally a register file, from TTT codes read
 * out of a reference database that is opened read-only. The codes are read and the database is
 * closed before any output file is opened. A random formulary that favours products taking part in
 * interactions is drawn from those codes. Each patient gets a B_300 record followed by B_303
 * prescription lines; a B_100 header comes first and a B_900 trailer last. All randomness comes
 * from one Rng seeded from the options, so the same seed and database give the same files.
 */
#include "patientlog.h"

#include "inserter.h"
#include "rng.h"
#include "schemafile.h"

#include <QFile>
#include <QStringList>
#include <QStringEncoder>
#include <sqlite3.h>

namespace tavrex::sampledb {

namespace {

// Returns the first column of each row, trimmed, with empty and NULL values and duplicates
// dropped; the remaining entries keep their first-seen order.
QStringList column(sqlite3 *db, const char *sql)
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        throw GeneratorError{message};
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).trimmed();
    sqlite3_finalize(stmt);
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// Makes the text exactly width characters: "AB" at width 4 becomes "AB  ", and longer text is cut
// off.
QString pad(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// A TAJ number: eight digits and the check digit (weights 3, 7, 3, 7, ...).
QString tajNumber(Rng &rng)
{
    // The first digit is 1 to 9, so the number never starts with 0.
    QString s = QString::number(rng.between(1, 9));
    for (int i = 1; i < 8; ++i)
        s += QChar('0' + rng.below(10));
    // The check digit is the weighted sum mod 10: for 1,0,0,0,0,0,0,0 the sum is 1×3 = 3, giving
    // "100000003".
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += (s.at(i).unicode() - '0') * (i % 2 == 0 ? 3 : 7);
    return s + QChar('0' + sum % 10);
}

const QStringList familyNames = {
    QStringLiteral("Nagy"), QStringLiteral("Kovács"), QStringLiteral("Tóth"), QStringLiteral("Szabó"),
    QStringLiteral("Horváth"), QStringLiteral("Varga"), QStringLiteral("Kiss"), QStringLiteral("Molnár"),
    QStringLiteral("Németh"), QStringLiteral("Farkas"), QStringLiteral("Balogh"), QStringLiteral("Papp"),
    QStringLiteral("Takács"), QStringLiteral("Juhász"), QStringLiteral("Lakatos"), QStringLiteral("Mészáros"),
    QStringLiteral("Oláh"), QStringLiteral("Simon"), QStringLiteral("Rácz"), QStringLiteral("Fekete")};
const QStringList givenNames = {
    QStringLiteral("Anna"), QStringLiteral("Éva"), QStringLiteral("Zsófia"), QStringLiteral("Katalin"),
    QStringLiteral("Erzsébet"), QStringLiteral("Ildikó"), QStringLiteral("Gábor"), QStringLiteral("László"),
    QStringLiteral("István"), QStringLiteral("Zoltán"), QStringLiteral("Péter"), QStringLiteral("Árpád"),
    QStringLiteral("Ödön"), QStringLiteral("Győző"), QStringLiteral("Júlia"), QStringLiteral("Tünde")};

} // namespace

void writePatientLog(const PatientLogOptions &o)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(o.database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw GeneratorError{QStringLiteral("cannot open %1: %2").arg(o.database, message)};
    }
    // The queries sort by TTT_OEP, whose collation SQLite needs on this connection; the return
    // value is not checked.
    if (!o.collation.isEmpty())
        registerTextCollation(db, o.collation);
    QStringList interacting, others;
    try {
        // Keeps only packs whose trimmed, upper-cased QMTHATKOD appears among INTERAKCIO's
        // QMTHAT_FI values, so these are products that take part in interactions.
        interacting = column(db, "select TTT_OEP from GY_GYOGYSZER where TTT_OEP <> '' and upper(trim(QMTHATKOD)) in "
                                 "(select upper(QMTHAT_FI) from INTERAKCIO) order by TTT_OEP");
        others = column(db, "select TTT_OEP from GY_GYOGYSZER where TTT_OEP <> '' order by TTT_OEP");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    // At least two codes are required because the common share below is never smaller than 2, and
    // draws index into it.
    if (others.size() < 2)
        throw GeneratorError{QStringLiteral("the database holds too few TTT codes")};

    // Every later value depends on how many draws came before, so reordering or adding any rng
    // call changes the whole output for a given seed.
    Rng rng(o.seed);
    // A practice prescribes from a formulary of its own: a few hundred to a
    // couple of thousand products, most of them from the usual ones.
    QStringList formulary;
    // The interacting picks come first, so after removeDuplicates they lead the list; the first
    // fifth, which is favoured below, leans towards them. For example, 1500 unique codes give 300
    // common ones.
    for (int i = 0; i < 1200 && !interacting.isEmpty(); ++i)
        formulary << rng.pick(interacting);
    for (int i = 0; i < 1200; ++i)
        formulary << rng.pick(others);
    formulary.removeDuplicates();
    const int common = qMax(2, int(formulary.size()) / 5);

    QFile log(o.logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw GeneratorError{QStringLiteral("cannot write %1").arg(o.logPath)};
    QFile reg(o.registerPath);
    const bool withRegister = !o.registerPath.isEmpty();
    if (withRegister && !reg.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw GeneratorError{QStringLiteral("cannot write %1").arg(o.registerPath)};
    QStringEncoder encode("windows-1250");
    auto write = [&](QFile &f, const QString &line) { f.write(QByteArray(encode(line + QStringLiteral("\r\n")))); };

    write(log, QStringLiteral("B_100   ") + pad(QStringLiteral("Minta háziorvosi praxis"), 40));
    // Rounded mean lines per patient: 250000/50000 gives 5, and 7/2 = 3.5 rounds to 4.
    const int mean = qMax(1, int(double(o.prescriptions) / qMax(1, o.patients) + 0.5));
    for (int p = 0; p < o.patients; ++p) {
        const QString key = QStringLiteral("%1").arg(p + 1, 8, 10, QLatin1Char('0'));
        QChar kind = QLatin1Char('1');
        // r is 0–99: 0–1 gives kind 2, 2 gives kind 3, 3 gives kind 7, and the other 96 values
        // give kind 1.
        const int r = rng.below(100);
        if (r < 2)
            kind = QLatin1Char('2');
        else if (r < 3)
            kind = QLatin1Char('3');
        else if (r < 4)
            kind = QLatin1Char('7');
        const QString number = kind == QLatin1Char('3') ? QStringLiteral("HU%1").arg(rng.between(100000, 999999))
                               : kind == QLatin1Char('7') ? QString()
                                                          : tajNumber(rng);
        write(log, QStringLiteral("B_300   ") + key + kind + pad(number, 25) + QStringLiteral("  20260%1")
                       .arg(rng.between(1, 9)));
        // Between 1 and about twice the mean number of prescriptions.
        const int count = rng.between(1, 2 * mean - 1);
        for (int i = 0; i < count; ++i) {
            // 70% of lines draw from the common first part of the formulary; the rest draw from
            // the whole list.
            const QString code = rng.chance(70) ? formulary.at(rng.below(common)) : rng.pick(formulary);
            write(log, QStringLiteral("B_303   ") + key + pad(QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), 24)
                           + pad(code, 9) + QStringLiteral(" 1 ") + QStringLiteral("%1").arg(rng.between(1, 3)));
        }
        // Only kind-1 patients with a TAJ number can appear, and about 5% of them are left out of
        // the register.
        if (withRegister && kind == QLatin1Char('1') && rng.chance(95)) {
            const QString name = rng.pick(familyNames) + QLatin1Char(' ') + rng.pick(givenNames);
            // Days stop at 28, so every generated date exists in every month.
            const QString born = QStringLiteral("%1%2%3")
                                     .arg(rng.between(1925, 2020))
                                     .arg(rng.between(1, 12), 2, 10, QLatin1Char('0'))
                                     .arg(rng.between(1, 28), 2, 10, QLatin1Char('0'));
            write(reg, QStringLiteral("BK_1011 ") + number + pad(QString::number(rng.between(1, 99999)), 5) + born
                           + pad(name, 30));
        }
    }
    write(log, QStringLiteral("B_900   ") + QString::number(o.patients));
}

} // namespace tavrex::sampledb
