// tavrex-cli: the database layer, drug search and interaction engine from
// the command line. `tavrex-cli --help` lists the commands; the command
// table with every option and help text is in clioptions.cpp.
#include "app/cli/clicommon.h"
#include "app/cli/cliinteractions.h"
#include "app/cli/clipatientlog.h"
#include "app/cli/clioptions.h"
#include "app/cli/clisearch.h"
#include "app/cli/cliservecds.h"
#include "core/appdirs.h"
#include "core/programfolders.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/jetimport.h"
#include "core/referencefiles.h"
#include "core/sqliteapi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

using namespace tavrex;

namespace {

// A usage error: one line on standard error, exit status 2.
int usageError(const QString &message, const QString &helpCommand = QString())
{
    cliFail(message + QStringLiteral(" (see tavrex-cli ") + (helpCommand.isEmpty() ? QString() : helpCommand + QLatin1Char(' '))
            + QStringLiteral("--help)"));
    return 2;
}

// True when path is, or would become, one of the files the program reads as
// its reference data: the same file on disk as one of them (whatever name,
// link or program folder reaches it), or a file in one of their folders.
bool isProgramDataFile(const QString &path)
{
    const QStringList folders = protectedDataFolders();
    return isSameFileAsAnyIn(path, folders) || liesInAnyOf(path, folders);
}

// The Jet file is read by the Jet reader, a helper program beside this one
// (the Jet library is linked there only): in a process of its own with
// bounded time, memory and output, so that a damaged file that crashes or
// hangs it ends in a clear error here. The output is a new file: an existing
// one is replaced only with --force, and never one of the program's own.
int importJet(const CliArgs &args)
{
    const QString out = args.positional[1];
    if (isProgramDataFile(out))
        return cliFail(QStringLiteral("the program's own database files are never written: ") + out);
    if ((QFileInfo::exists(out) || QFileInfo(out).isSymLink()) && !args.has("force"))
        return cliFail(QStringLiteral("the output file exists (--force replaces it): ") + out);
    if (QFileInfo(out).isDir())
        return cliFail(QStringLiteral("the output is a folder: ") + out);
    return cliFinishJetImport(importJetDatabaseIsolated(args.positional[0], out, cliPrintJetTable));
}

int sql(const CliArgs &args)
{
    const QString statement = args.positional[0];
    if (statement.trimmed().isEmpty())
        return usageError(QStringLiteral("sql: the statement is empty"), QStringLiteral("sql"));
    QString dbPath = args.value("db");
    // The file is opened for writing only when asked for, and only a file the
    // user names: the program's reference files are never changed from here.
    const bool write = args.has("write");
    if (write && dbPath.isEmpty())
        return usageError(QStringLiteral("sql: --write needs --db PATH"), QStringLiteral("sql"));
    if (write && isProgramDataFile(dbPath))
        return cliFail(QStringLiteral("the program's own database files are only read: ") + dbPath);
    if (dbPath.isEmpty()) {
        dbPath = newestDatabasePath();
        if (dbPath.isEmpty())
            return cliFail(QStringLiteral("no database file (qmt*.mdb) in ") + programDir() + QStringLiteral("data/"));
    }
    Database db;
    QString error;
    if (!openDatabaseFile(db, dbPath, write ? Database::ReadWrite : Database::ReadOnly, &error))
        return cliFail(error);
    // No other file is opened or made through the statement (ATTACH, VACUUM INTO).
    sqlite3_limit(db.handle(), SQLITE_LIMIT_ATTACHED, 0);
    Query q(&db);
    if (!q.open(statement))
        return cliFail(q.lastError());
    QTextStream out(stdout);
    if (q.fieldCount() == 0) {
        out << "rows=" << q.rowsAffected() << '\n';
        return 0;
    }
    QStringList names;
    for (const QString &name : q.fieldNames())
        names << cliField(name);
    out << names.join(QLatin1Char('\t')) << '\n';
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row << cliField(q.value(c));
        out << row.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
}

int run(const CliCommand &command, const CliArgs &args)
{
    const QString name = QString::fromLatin1(command.name);
    if (name == QLatin1String("import-jet"))
        return importJet(args);
    if (name == QLatin1String("sql"))
        return sql(args);
    if (name == QLatin1String("search"))
        return cliSearch(args);
    if (name == QLatin1String("interactions"))
        return cliInteractions(args);
    if (name == QLatin1String("analyse-log"))
        return cliAnalyseLog(args);
    if (name == QLatin1String("serve-cds"))
        return cliServeCds(args);
    return cliDrugInteractions(args);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Options of the tool, before the command.
    while (!args.isEmpty() && args[0].startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            QTextStream(stdout) << cliToolHelp();
            return 0;
        }
        if (option == QLatin1String("--version")) {
            QTextStream(stdout) << cliVersionText();
            return 0;
        }
        // What the build makes the manual page and the completion from.
        if (option == QLatin1String("--man")) {
            QTextStream(stdout) << cliManPage();
            return 0;
        }
        if (option == QLatin1String("--bash-completion")) {
            QTextStream(stdout) << cliBashCompletion();
            return 0;
        }
        QString dir;
        if (option == QLatin1String("--program-dir")) {
            if (args.isEmpty())
                return usageError(QStringLiteral("option --program-dir needs DIR"));
            dir = args.takeFirst();
        } else if (option.startsWith(QLatin1String("--program-dir="))) {
            dir = option.mid(14);
        } else {
            return usageError(QStringLiteral("unknown option ") + option);
        }
        if (dir.isEmpty())
            return usageError(QStringLiteral("option --program-dir needs DIR"));
        if (!QFileInfo(dir).isDir())
            return cliFail(QStringLiteral("no such folder: ") + dir);
        setProgramDir(dir);
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("missing COMMAND"));
    const QString name = args.takeFirst();
    if (name == QLatin1String("help")) {
        if (args.isEmpty()) {
            QTextStream(stdout) << cliToolHelp();
            return 0;
        }
        const CliCommand *topic = findCliCommand(args[0]);
        if (!topic || args.size() > 1)
            return usageError(QStringLiteral("help: unknown command ") + args.join(QLatin1Char(' ')));
        QTextStream(stdout) << cliCommandHelp(*topic);
        return 0;
    }
    const CliCommand *command = findCliCommand(name);
    if (!command)
        return usageError(QStringLiteral("unknown command ") + name);
    CliArgs parsed;
    QString error;
    if (!parseCliArgs(*command, args, &parsed, &error))
        return usageError(error, name);
    if (parsed.help) {
        QTextStream(stdout) << cliCommandHelp(*command);
        return 0;
    }
    return run(*command, parsed);
}
