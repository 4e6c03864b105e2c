// tavrex-spcservice: the sample SPC service on 127.0.0.1 for runs without
// the internet (scripts/run starts it). Prints its address on the first
// line of standard output, then serves until it is stopped.
#include "core/appdirs.h"
#include "samplespcservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sample SPC service for Tavrex (127.0.0.1 only)"));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder of the sample databases (default: data/ beside tavrex)."),
                                  QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(data);
    parser.addOption(port);
    parser.process(app);

    const QString dataDir = parser.isSet(data) ? parser.value(data)
                                               : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/data"));
    tavrex::SampleSpcService service(dataDir);
    if (!service.start(quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "tavrex-spcservice: cannot listen: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    std::printf("%s\n", qPrintable(service.base()));
    std::fflush(stdout);
    return app.exec();
}
