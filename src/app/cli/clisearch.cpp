// tavrex-cli search [--db PATH] TEXT
//
// Prints the type-ahead entries for TEXT (NEV, TIPUS, KERESO, tab-separated),
// then presses Enter as the drug window does and prints QMT_ID, GY_NEV and
// GY_KISZ of every listed pack, then "packs=N".
#include "app/cli/clisearch.h"

#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "drugs/drugsearch.h"

#include <QTextStream>

namespace tavrex {

namespace {

QString field(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out;
}

// The first of the named columns the list has (the aid list names its
// columns its own way).
QString column(const Query &q, int row, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const int index = q.fieldIndex(QString::fromLatin1(name));
        if (index >= 0)
            return q.value(row, index).toString();
    }
    return {};
}

int failWith(const QString &message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "tavrex-cli: " << line << '\n';
    return 1;
}

} // namespace

int cliSearch(const QStringList &arguments)
{
    QStringList args = arguments;
    QString dbPath;
    if (args.size() >= 2 && args[0] == QLatin1String("--db")) {
        dbPath = args[1];
        args = args.mid(2);
    }
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: tavrex-cli [--program-dir DIR] search [--db PATH] TEXT\n";
        return 2;
    }
    if (dbPath.isEmpty()) {
        dbPath = newestDatabasePath();
        if (dbPath.isEmpty())
            return failWith(QStringLiteral("no database file (qmt*.mdb) in ") + programDir() + QStringLiteral("data/"));
    }
    Database db;
    QString error;
    if (!openDatabaseFile(db, dbPath, Database::ReadOnly, &error))
        return failWith(error);

    DrugSearch search(&db);
    QString typeAheadError;
    DrugSearch::Hooks hooks;
    hooks.typeAheadError = [&typeAheadError](const QString &e) { typeAheadError = e; };
    search.setHooks(hooks);

    QTextStream out(stdout);
    search.setSearchText(args[0]);
    if (!typeAheadError.isEmpty())
        return failWith(typeAheadError);
    for (const TypeAheadEntry &e : search.typeAheadEntries())
        out << field(e.name) << '\t' << e.itemType << '\t' << field(e.key) << '\n';

    search.acceptTypeAheadItem();
    if (!typeAheadError.isEmpty())
        return failWith(typeAheadError);
    if (!search.lastError().isEmpty())
        return failWith(search.lastError());
    const Query &q = search.qGy();
    const int packs = q.isOpen() ? q.recordCount() : 0;
    for (int row = 0; row < packs; ++row)
        out << field(column(q, row, {"QMT_ID"})) << '\t' << field(column(q, row, {"GY_NEV", "NEV"})) << '\t'
            << field(column(q, row, {"GY_KISZ", "GYSE_KISZ"})) << '\n';
    out << "packs=" << packs << '\n';
    return 0;
}

} // namespace tavrex
