#include "shell/qtenvironment.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tavrex {

void prepareQtEnvironment()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // The browser engine's start-up report and its console chatter stay
    // out of the terminal unless TAVREX_ENGINE_LOG=1 asks for them.
    if (qgetenv("TAVREX_ENGINE_LOG") != "1") {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false\njs.debug=false\njs.info=false"));
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--log-level"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
        // The engine's note that it runs without its sandbox (as root) says
        // nothing the user can act on.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text == QLatin1String("Sandboxing disabled by user."))
                return;
            if (previous)
                previous(type, context, text);
            else
                std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
        });
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("QMT"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrex"));
}

} // namespace tavrex
