#include "shell/qtenvironment.h"

#include <QCoreApplication>
#include <QtGlobal>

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
        QByteArray rules = qgetenv("QT_LOGGING_RULES");
        if (!rules.isEmpty())
            rules += ';';
        rules += "qt.webenginecontext.debug=false;qt.webenginecontext.info=false;js.debug=false;js.info=false";
        qputenv("QT_LOGGING_RULES", rules);
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--log-level"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("QMT"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrex"));
}

} // namespace tavrex
