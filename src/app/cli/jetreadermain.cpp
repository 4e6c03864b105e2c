// tavrex-jetreader: the Jet reader. It copies a Jet (Access) file into a new
// SQLite file through the Jet library, the one program that links that
// library: the isolated import (core/jetimport.h) runs it as its helper, and
// `tavrex-cli import-jet --in-process` becomes it. It speaks as that command:
//
//   tavrex-jetreader import-jet --in-process [--] FILE.mdb OUT.sqlite
//
// prints "table I/N NAME" before each table, "rows N" every few thousand rows,
// then "tables=N rows=M"; an error is one line on standard error and status 1.
#include "app/cli/clicommon.h"
#include "app/cli/clioptions.h"
#include "core/jet/jetreader.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

using namespace tavrex;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The one command line the isolated import gives it.
    const CliCommand command{"import-jet", "FILE.mdb OUT.sqlite", 2, 2, "", "", {{"in-process", nullptr, ""}}};
    CliArgs parsed;
    QString error;
    if (args.isEmpty() || args.takeFirst() != QLatin1String("import-jet")
        || !parseCliArgs(command, args, &parsed, &error) || parsed.help || !parsed.has("in-process")) {
        cliFail(QStringLiteral("tavrex-jetreader runs only: import-jet --in-process FILE.mdb OUT.sqlite"));
        return 2;
    }
    // A library that repeats its complaints without end ends this process.
    endProcessOnEndlessComplaints(true);
    QTextStream out(stdout);
    return cliFinishJetImport(importJetDatabase(parsed.positional[0], parsed.positional[1], cliPrintJetTable,
                                                [&out](qint64 rows) {
                                                    out << "rows " << rows << '\n';
                                                    out.flush();
                                                }));
}
