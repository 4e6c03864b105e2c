#include "core/pagetemplate.h"

#include "core/appdirs.h"
#include "core/htmltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavrex {

namespace {
// Lower case because fillPlaceholders lower-cases each name before looking it up, so
// "#ImageLocator#" finds this key.
const QString kImageLocator = QStringLiteral("imagelocator");
}

QString htmlEscaped(const QString &text)
{
    QString out;
    // Only a first capacity: 80 characters reserve 90, and the string grows further if many
    // entities appear.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString imageLocator()
{
    return QStringLiteral("file://") + programDir() + QStringLiteral("res");
}

QString fillPlaceholders(const QString &templateText, const QHash<QString, QString> &values)
{
    QString out;
    out.reserve(templateText.size());
    qsizetype i = 0;
    const qsizetype n = templateText.size();
    while (i < n) {
        const QChar c = templateText.at(i);
        if (c == u'#') {
            const qsizetype end = templateText.indexOf(u'#', i + 1);
            // At least one character must stand between the marks, so "##" or a '#' without a
            // partner is copied as it is.
            if (end > i + 1) {
                const auto it = values.constFind(templateText.mid(i + 1, end - i - 1).toLower());
                // An unknown name copies only the opening '#' and scanning resumes after it, so
                // its closing '#' may open the next placeholder: with only "b" known, "#a#b#"
                // becomes "#a" followed by the value of b.
                if (it != values.constEnd()) {
                    out += it.value();
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString applyImageLocator(const QString &html)
{
    const QHash<QString, QString> values{{kImageLocator, imageLocator()}};
    return collapseDoubles(fillPlaceholders(html, values), QStringLiteral("file://"));
}

QString pagePath(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\')
        || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QChar(0)))
        return {};
    return tempDir() + fileName;
}

namespace {

QString writeUtf8Page(const QString &fileName, QByteArrayView head, const QString &html)
{
    const QString path = pagePath(fileName);
    if (path.isEmpty())
        return {};
    // QSaveFile writes to a temporary file and replaces the old page only on commit(), so a failed
    // write leaves the previous page in place and gives "".
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(head.data(), head.size());
    file.write(html.toUtf8());
    if (!file.commit())
        return {};
    return path;
}

} // namespace

QString writePage(const QString &fileName, const QString &html)
{
    return writeUtf8Page(fileName, {}, html);
}

QString writePageWithBom(const QString &fileName, const QString &html)
{
    return writeUtf8Page(fileName, "\xEF\xBB\xBF", html);
}

QString readTemplateFile(const QString &fileName)
{
    // A relative name is joined to programDir() as plain text, with no separator added here.
    const QString path = QDir::isAbsolutePath(fileName) ? fileName : programDir() + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

PageTemplate::PageTemplate(QString templateText)
    : m_text(std::move(templateText))
{
}

PageTemplate PageTemplate::fromFile(const QString &fileName)
{
    return PageTemplate(readTemplateFile(fileName));
}

PageTemplate &PageTemplate::set(const QString &name, const QString &text)
{
    m_values.insert(name.toLower(), htmlEscaped(text));
    return *this;
}

PageTemplate &PageTemplate::setMarkup(const QString &name, const QString &html)
{
    m_values.insert(name.toLower(), html);
    return *this;
}

QString PageTemplate::html() const
{
    // The copy keeps html() const. A locator the caller set is kept, and the default is added only
    // when none was set.
    QHash<QString, QString> values = m_values;
    if (!values.contains(kImageLocator))
        values.insert(kImageLocator, imageLocator());
    return collapseDoubles(fillPlaceholders(m_text, values), QStringLiteral("file://"));
}

QString PageTemplate::save(const QString &fileName) const
{
    return writePage(fileName, html());
}

} // namespace tavrex
