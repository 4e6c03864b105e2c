#include "drugs/gystartpage.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/pagetemplate.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace tavrex {

int startPageSpacerHeight(int clientHeight)
{
    // Integer division truncates toward zero; a tiny area gives no spacer
    // rather than a negative height.
    return std::max(0, (clientHeight - 150) / 2);
}

QString composeStartPage(const QString &templateText, const QString &htmlDir, int clientHeight)
{
    // Relative references of the page ("./x.png", ".\x.png") point into the
    // program's html folder once the page is served from the work folder.
    // "../" is left alone: it is a parent reference, not a "./" one.
    static const QRegularExpression relative(QStringLiteral(R"((?<!\.)\.[\\/])"));
    static const QRegularExpression spacer(QStringLiteral(R"((?<![-\w])(height\s*=\s*)(["'])50px\2)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString value = QString::number(startPageSpacerHeight(clientHeight)) + QStringLiteral("px");

    // Both replacements are spliced by hand: the folder name is taken as it
    // stands, never read as a back-reference.
    auto replaceAll = [](const QString &text, const QRegularExpression &re,
                         const std::function<QString(const QRegularExpressionMatch &)> &with) {
        QString out;
        qsizetype from = 0;
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(text).mid(from, m.capturedStart() - from);
            out += with(m);
            from = m.capturedEnd();
        }
        out += QStringView(text).mid(from);
        return out;
    };
    QString html = replaceAll(templateText, relative, [&](const QRegularExpressionMatch &) { return htmlDir; });
    html = replaceAll(html, spacer, [&](const QRegularExpressionMatch &m) {
        return m.captured(1) + m.captured(2) + value + m.captured(2);
    });
    return html;
}

QString writeStartPage(int clientHeight)
{
    const QString templateText = readTemplateFile(programDir() + QStringLiteral("html/gy.htm"));
    if (templateText.isEmpty()) {
        writeDiaryError(QStringLiteral("showStartPage"), QStringLiteral("html/gy.htm cannot be read"));
        return {};
    }
    const QString html = composeStartPage(templateText, programDir() + QStringLiteral("html/"), clientHeight);
    // The old page goes first, so a failed write never leaves it standing.
    const QString old = pagePath(QStringLiteral("gy.htm"));
    if (!old.isEmpty())
        QFile::remove(old);
    const QString path = writePage(QStringLiteral("gy.htm"), html);
    if (path.isEmpty())
        writeDiaryError(QStringLiteral("showStartPage"), QStringLiteral("gy.htm cannot be written"));
    return path;
}

} // namespace tavrex
