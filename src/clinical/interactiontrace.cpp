/*
 * Records a check's diagnostic lines in order. Each item is either plain text or a deferred
 * statement that points, by number, at two drug records in an owned vector. items() composes the
 * deferred statements and caches the whole list; every add invalidates that cache. lines(), text()
 * and saveToFile() all read through items(), and copies duplicate the records so that no two
 * traces share them.
 */
#include "clinical/interactiontrace.h"

#include "clinical/interactionengine.h"

#include <QSaveFile>

namespace tavrex {

// The record vector lives on the heap and is owned here, which is why the destructor, copy
// constructor and assignment are written by hand.
InteractionTrace::InteractionTrace() : m_records(new std::vector<DrugRecord>) {}

InteractionTrace::~InteractionTrace()
{
    delete m_records;
}

InteractionTrace::InteractionTrace(const InteractionTrace &other)
    : m_items(other.m_items), m_records(new std::vector<DrugRecord>(*other.m_records)),
      m_text(other.m_text), m_textValid(other.m_textValid)
{
}

InteractionTrace &InteractionTrace::operator=(const InteractionTrace &other)
{
    if (this != &other) {
        // Assigns into the existing vector, so this trace keeps its own allocation.
        m_items = other.m_items;
        *m_records = *other.m_records;
        m_text = other.m_text;
        m_textValid = other.m_textValid;
    }
    return *this;
}

void InteractionTrace::clear()
{
    m_items.clear();
    m_records->clear();
    m_text.clear();
    // An empty trace matches its empty cache, so the cache counts as valid.
    m_textValid = true;
}

void InteractionTrace::add(const QString &item)
{
    Item i;
    i.text = item;
    m_items.push_back(std::move(i));
    m_textValid = false;
}

void InteractionTrace::add(const QStringList &items)
{
    for (const QString &item : items)
        add(item);
}

int InteractionTrace::addRecord(const DrugRecord &record)
{
    m_records->push_back(record);
    // The numbers start at 0 in the order added; addStatement's first and second must be such
    // numbers.
    return int(m_records->size()) - 1;
}

void InteractionTrace::addStatement(Composer composer, int kind, int first, int second, const QString &value)
{
    Item i;
    i.text = value;
    i.composer = composer;
    i.kind = kind;
    i.first = first;
    i.second = second;
    m_items.push_back(std::move(i));
    m_textValid = false;
}

const QStringList &InteractionTrace::items() const
{
    if (!m_textValid) {
        m_text.clear();
        m_text.reserve(qsizetype(m_items.size()));
        for (const Item &i : m_items) {
            // The record numbers are used unchecked, so every composed statement must name records
            // that were already added.
            if (i.composer)
                m_text << i.composer(i.kind, i.text, (*m_records)[size_t(i.first)], (*m_records)[size_t(i.second)]);
            else
                m_text << i.text;
        }
        m_textValid = true;
    }
    return m_text;
}

QStringList InteractionTrace::lines() const
{
    QStringList out;
    for (const QString &item : items()) {
        // "a\nb" becomes two lines, "a" and "b".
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
    // Reserves room for every item plus its newline; the second items() call returns the cached
    // list.
    qsizetype size = 0;
    for (const QString &item : items())
        size += item.size() + 1;
    out.reserve(size);
    for (const QString &item : items()) {
        out += item;
        out += QLatin1Char('\n');
    }
    return out;
}

bool InteractionTrace::saveToFile(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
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
