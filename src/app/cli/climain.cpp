// tavrex-cli: the database layer from the command line.
//
//   tavrex-cli [--program-dir DIR] import-jet FILE.mdb OUT.sqlite
//   tavrex-cli [--program-dir DIR] sql [--db PATH] STATEMENT
#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/database.h"
#include "core/jetimport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

using namespace tavrex;

namespace {

const char *const usage =
    "usage: tavrex-cli [--program-dir DIR] import-jet FILE.mdb OUT.sqlite\n"
    "       tavrex-cli [--program-dir DIR] sql [--db PATH] STATEMENT\n";

int fail(const QString &message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "tavrex-cli: " << line << '\n';
    return 1;
}

QString cell(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    QString s = v.toString();
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

int importJet(const QStringList &args)
{
    if (args.size() != 2) {
        QTextStream(stderr) << usage;
        return 2;
    }
    QTextStream out(stdout);
    const JetImportResult r =
        importJetDatabase(args[0], args[1], [&out](const QString &table, int index, int count) {
            out << "table " << index + 1 << '/' << count << ' ' << table << '\n';
            out.flush();
        });
    if (!r.ok)
        return fail(r.error);
    out << "tables=" << r.tables << " rows=" << r.rows << '\n';
    return 0;
}

// Reading statements, and the scratch tables of SELECT ... INTO and DROP
// TABLE (temporary ones), need no write access to the file.
bool onlyReads(const QString &statement)
{
    const QString first = statement.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toLower();
    return first == QLatin1String("select") || first == QLatin1String("drop");
}

int sql(QStringList args)
{
    QString dbPath;
    if (args.size() >= 2 && args[0] == QLatin1String("--db")) {
        dbPath = args[1];
        args = args.mid(2);
    }
    if (args.size() != 1 || args[0].trimmed().isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }
    const QString statement = args[0];
    if (dbPath.isEmpty()) {
        dbPath = newestDatabasePath();
        if (dbPath.isEmpty())
            return fail(QStringLiteral("no database file (qmt*.mdb) in ") + programDir() + QStringLiteral("data/"));
    }
    Database db;
    QString error;
    if (!openDatabaseFile(db, dbPath, onlyReads(statement) ? Database::ReadOnly : Database::ReadWrite, &error))
        return fail(error);
    Query q(&db);
    if (!q.open(statement))
        return fail(q.lastError());
    QTextStream out(stdout);
    if (q.fieldCount() == 0) {
        out << "rows=" << q.rowsAffected() << '\n';
        return 0;
    }
    out << q.fieldNames().join(QLatin1Char('\t')) << '\n';
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row << cell(q.value(c));
        out << row.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--program-dir")) {
        if (!QFileInfo(args[1]).isDir())
            return fail(QStringLiteral("no such folder: ") + args[1]);
        setProgramDir(args[1]);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("import-jet"))
        return importJet(args);
    if (command == QLatin1String("sql"))
        return sql(args);
    QTextStream(stderr) << usage;
    return 2;
}
