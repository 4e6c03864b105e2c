#include "shell/qtenvironment.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>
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
    // The engine's own texts (form messages, its PDF viewer) in Hungarian
    // whatever the system locale.
    const QByteArray engineFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!engineFlags.contains("--lang"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (engineFlags + " --lang=hu").trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("QMT"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrex"));
}

bool loadHungarianTranslations()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    static bool loaded = false;
    if (loaded)
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char *catalogue : {"qtbase_hu", "qtwebengine_hu"}) {
        auto *translator = new QTranslator(app);
        if (translator->load(QString::fromLatin1(catalogue), folder)) {
            QCoreApplication::installTranslator(translator);
            base = base || QLatin1String(catalogue) == QLatin1String("qtbase_hu");
        } else {
            delete translator;
        }
    }
    loaded = base;
    return base;
}

} // namespace tavrex
