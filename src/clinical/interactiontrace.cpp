#include "clinical/interactiontrace.h"

#include <QSaveFile>

namespace tavrex {

QStringList InteractionTrace::lines() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const QString &item : m_items) {
        if (item.contains(QLatin1Char('\n')))
            out.append(item.split(QLatin1Char('\n')));
        else
            out.append(item);
    }
    return out;
}

QString InteractionTrace::text() const
{
    QString out;
    qsizetype size = 0;
    for (const QString &item : m_items)
        size += item.size() + 1;
    out.reserve(size);
    for (const QString &item : m_items) {
        out += item;
        out += QLatin1Char('\n');
    }
    return out;
}

bool InteractionTrace::saveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(text().toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tavrex
