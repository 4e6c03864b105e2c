// tavrex-cli: the database layer from the command line.
//
//   tavrex-cli [--program-dir DIR] import-jet FILE.mdb OUT.sqlite
//   tavrex-cli [--program-dir DIR] sql [--db PATH] STATEMENT
//   tavrex-cli [--program-dir DIR] search [--db PATH] TEXT
//   tavrex-cli [--program-dir DIR] interactions [--db PATH] [--trace] CODE...
//   tavrex-cli [--program-dir DIR] drug-interactions [--db PATH] CODE
#include "app/cli/clisearch.h"
#include "clinical/interactionengine.h"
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
    "       tavrex-cli [--program-dir DIR] sql [--db PATH] STATEMENT\n"
    "       tavrex-cli [--program-dir DIR] search [--db PATH] TEXT\n"
    "       tavrex-cli [--program-dir DIR] interactions [--db PATH] [--trace] CODE...\n"
    "       tavrex-cli [--program-dir DIR] drug-interactions [--db PATH] CODE\n";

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

// The reference database read-only: PATH, or the newest file of data/.
bool openReference(Database &db, QString dbPath, int *rc)
{
    if (dbPath.isEmpty()) {
        dbPath = newestDatabasePath();
        if (dbPath.isEmpty()) {
            *rc = fail(QStringLiteral("no database file (qmt*.mdb) in ") + programDir() + QStringLiteral("data/"));
            return false;
        }
    }
    QString error;
    if (!openDatabaseFile(db, dbPath, Database::ReadOnly, &error)) {
        *rc = fail(error);
        return false;
    }
    return true;
}

// Options before the codes; "--" ends them (a code may begin with "-").
bool takeOptions(QStringList &args, QString *dbPath, bool *trace)
{
    while (!args.isEmpty()) {
        if (args[0] == QLatin1String("--")) {
            args.removeFirst();
            return true;
        }
        if (args[0] == QLatin1String("--db") && args.size() >= 2) {
            *dbPath = args[1];
            args = args.mid(2);
        } else if (trace && args[0] == QLatin1String("--trace")) {
            *trace = true;
            args.removeFirst();
        } else if (args[0].startsWith(QLatin1String("--"))) {
            return false;
        } else {
            return true;
        }
    }
    return true;
}

int interactions(QStringList args)
{
    QString dbPath;
    bool withTrace = false;
    if (!takeOptions(args, &dbPath, &withTrace) || args.isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }
    Database db;
    int rc = 0;
    if (!openReference(db, dbPath, &rc))
        return rc;
    InteractionEngine engine(&db);
    const InteractionCheck check = engine.getInteractions(args);
    QTextStream out(stdout);
    for (const QString &line : interactionCheckLines(check, withTrace ? &engine.trace() : nullptr))
        out << line << '\n';
    return 0;
}

int drugInteractions(QStringList args)
{
    QString dbPath;
    if (!takeOptions(args, &dbPath, nullptr) || args.size() != 1) {
        QTextStream(stderr) << usage;
        return 2;
    }
    Database db;
    int rc = 0;
    if (!openReference(db, dbPath, &rc))
        return rc;
    InteractionEngine engine(&db);
    DrugInteractions result = engine.drugInteractions(args[0]);
    QTextStream out(stdout);
    if (result.status == DrugInteractions::NotInDrugMaster) {
        out << result.message << '\n';
        return 1;
    }
    if (result.status == DrugInteractions::Failed)
        return fail(result.error);
    for (Query &q = result.rows; !q.eof(); q.next())
        out << cell(q.value(QStringLiteral("INT_SZINT"))) << '\t' << cell(q.value(QStringLiteral("qmthatuj"))) << '\t'
            << cell(q.value(QStringLiteral("QMTHATNEV"))) << '\n';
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
    if (command == QLatin1String("search"))
        return cliSearch(args);
    if (command == QLatin1String("interactions"))
        return interactions(args);
    if (command == QLatin1String("drug-interactions"))
        return drugInteractions(args);
    QTextStream(stderr) << usage;
    return 2;
}
