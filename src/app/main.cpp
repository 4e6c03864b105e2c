/*
 * Answers --version and --help from the raw arguments before any display is opened; otherwise it
 * prepares Qt's environment, creates the QApplication and hands it to runStartup.
 */
#include "app/programhelp.h"
#include "app/startup.h"
#include "shell/qtenvironment.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // --version and --help are answered before any display is opened.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto answer = tavrex::programInfoAnswer(arguments)) {
        std::fputs(answer->toUtf8().constData(), stdout);
        // A failed flush of the answer, for example to a closed pipe, gives status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    tavrex::prepareQtEnvironment();
    QApplication app(argc, argv);
    return tavrex::runStartup(app);
}
