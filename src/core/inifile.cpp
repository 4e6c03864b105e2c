/*
 * Keeps an INI file as a list of sections of raw lines, each value line also parsed into a trimmed
 * name and a decoded value, so that toText writes untouched lines back unchanged. The IniDocument
 * methods read and change that list in memory. IniFile wraps them around the file on disk: every
 * call reads the whole file, and edit runs read, change and atomic write under one process-wide
 * mutex. The file is decoded with decodeUtf8OrCp1250 and always written as UTF-8.
 */
#include "core/inifile.h"

#include "core/cp1250.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

namespace tavrex {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeValue(const QString &raw)
{
    // Only one pair of enclosing quotes is removed, after trimming: the raw text ` "  x " ` reads
    // as `  x ` with its inner blanks kept.
    const QString v = trimBlanks(raw);
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))
        return v.mid(1, v.size() - 2);
    return v;
}

QString encodeValue(const QString &value)
{
    // Line breaks become blanks first, because a value must fit on its one name=value line.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool quoted = v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"');
    // A value already enclosed in quotes gets a second pair, so `"x"` is written as `""x""` and
    // decodeValue gives back `"x"`. A value with a leading or trailing blank, such as " a", is
    // written as `" a"`.
    if (quoted || trimBlanks(v) != v)
        return QLatin1Char('"') + v + QLatin1Char('"');
    return v;
}

// Reads and writes of one process never interleave (a write is a
// read-modify-write of the whole file).
QMutex &fileMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

bool IniDocument::isValidSection(const QString &section)
{
    const QString s = trimBlanks(section);
    // A "]" would end the header early, and a line break would split it over two lines.
    return !s.isEmpty() && !s.contains(QLatin1Char(']')) && !s.contains(QLatin1Char('\n'))
           && !s.contains(QLatin1Char('\r'));
}

bool IniDocument::isValidName(const QString &name)
{
    const QString n = trimBlanks(name);
    // A name starting with "[" would read back as a header, and one starting with ";" as a
    // comment; an "=" would move the split between name and value.
    return !n.isEmpty() && !n.contains(QLatin1Char('=')) && !n.contains(QLatin1Char('\n'))
           && !n.contains(QLatin1Char('\r')) && !n.startsWith(QLatin1Char('['))
           && !n.startsWith(QLatin1Char(';'));
}

IniDocument IniDocument::parse(const QString &text)
{
    IniDocument doc;
    // The file's line ends are those of its first line; a carriage return
    // elsewhere in a file of plain line feeds is the line's own and is
    // written back with it.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    // firstBreak must be above 0 for the index check, so a text starting with a bare line feed, or
    // one with no line feed at all, keeps the default "\n".
    const bool crlf = firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r');
    if (crlf)
        doc.m_eol = QStringLiteral("\r\n");
    // The unnamed section without a header holds every line before the first header, so toText
    // gives those lines back too.
    doc.m_sections.append(Section{});
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (crlf && raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // split leaves an empty last element after a final line break; skipping it stops toText
        // from adding an extra blank line.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the text ended with a line break
        const QString trimmed = trimBlanks(raw);
        if (trimmed.startsWith(QLatin1Char('['))) {
            qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // A header without "]" takes the rest of the line as its name, so "[abc" names the
            // section "abc".
            if (close < 0)
                close = trimmed.size();
            Section section;
            section.name = trimBlanks(trimmed.mid(1, close - 1));
            section.header = true;
            section.lines.append(Line{raw, QString(), QString()});
            doc.m_sections.append(section);
            continue;
        }
        Line line{raw, QString(), QString()};
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        // eq must be above 0, so a line starting with "=" is kept as raw text with no name.
        // Duplicate names are all kept; each lookup takes the first one.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.name = trimBlanks(raw.left(eq));
            line.value = decodeValue(raw.mid(eq + 1));
        }
        doc.m_sections.last().lines.append(line);
    }
    return doc;
}

QString IniDocument::toText() const
{
    QString text;
    for (const Section &section : m_sections)
        for (const Line &line : section.lines)
            text += line.raw + m_eol;
    return text;
}

IniDocument::Section *IniDocument::findSection(const QString &section)
{
    const QString name = trimBlanks(section);
    // Only header sections can match, so the unnamed first section is never found. With repeated
    // headers the first one wins.
    for (Section &s : m_sections)
        if (s.header && sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniDocument::Section *IniDocument::findSection(const QString &section) const
{
    return const_cast<IniDocument *>(this)->findSection(section);
}

std::optional<QString> IniDocument::value(const QString &section, const QString &name) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const QString key = trimBlanks(name);
    for (const Line &line : s->lines)
        if (!line.name.isEmpty() && sameName(line.name, key))
            return line.value;
    return std::nullopt;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

// Names that differ only in letter case are listed once, spelled as in the first such header.
QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections) {
        if (!s.header)
            continue;
        bool seen = false;
        for (const QString &n : names)
            seen = seen || sameName(n, s.name);
        if (!seen)
            names.append(s.name);
    }
    return names;
}

IniValues IniDocument::values(const QString &section) const
{
    IniValues result;
    const Section *s = findSection(section);
    if (!s)
        return result;
    for (const Line &line : s->lines) {
        if (line.name.isEmpty())
            continue;
        // The first line of each name wins, matching what value returns for that name.
        bool seen = false;
        for (const auto &pair : result)
            seen = seen || sameName(pair.first, line.name);
        if (!seen)
            result.append({line.name, line.value});
    }
    return result;
}

bool IniDocument::setValue(const QString &section, const QString &name, const QString &value)
{
    if (!isValidSection(section) || !isValidName(name))
        return false;
    const QString key = trimBlanks(name);
    Section *s = findSection(section);
    if (!s) {
        Section added;
        added.name = trimBlanks(section);
        added.header = true;
        // A new section goes after all existing sections, with a header line built from the
        // trimmed name.
        added.lines.append(Line{QLatin1Char('[') + added.name + QLatin1Char(']'), QString(), QString()});
        m_sections.append(added);
        s = &m_sections.last();
    }
    for (Line &line : s->lines) {
        if (!line.name.isEmpty() && sameName(line.name, key)) {
            // Only the first matching line is rewritten, as its stored trimmed name, "=" and the
            // encoded value, so any spacing around "=" on that line is lost. Storing
            // decodeValue(encodeValue(value)) keeps line.value equal to what a reread would give.
            line.raw = line.name + QLatin1Char('=') + encodeValue(value);
            line.value = decodeValue(encodeValue(value));
            return true;
        }
    }
    // New values go after the last non-blank line of the section.
    qsizetype at = s->lines.size();
    // The bound at > 1 keeps index 0, the header line, in front. Example: lines [header, "a=1",
    // "", ""] stop at index 2, so the new line goes right after "a=1", before the blanks.
    while (at > 1 && trimBlanks(s->lines.at(at - 1).raw).isEmpty())
        --at;
    s->lines.insert(at, Line{key + QLatin1Char('=') + encodeValue(value), key,
                             decodeValue(encodeValue(value))});
    return true;
}

bool IniDocument::removeValue(const QString &section, const QString &name)
{
    Section *s = findSection(section);
    if (!s)
        return false;
    const QString key = trimBlanks(name);
    // Every line with that name goes, duplicates included, while the other lines keep their order.
    const auto removed = s->lines.removeIf(
        [&key](const Line &line) { return !line.name.isEmpty() && sameName(line.name, key); });
    return removed > 0;
}

namespace {

IniDocument readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument::parse(QString());
    return IniDocument::parse(decodeUtf8OrCp1250(file.readAll()));
}

bool writeDocument(const QString &path, const IniDocument &document, QString *error = nullptr)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    // A file marked read-only stays untouched, even for a user (root) whom the
    // system would let replace it.
    if (info.exists() && !info.isFile())
        return fail(QCoreApplication::translate("IniFile", "nem fájl"));
    // Only the owner write bit is tested, so a file without it is refused even when the current
    // user could replace it.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return fail(QCoreApplication::translate("IniFile", "a fájl írásvédett"));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QCoreApplication::translate("IniFile", "a mappa nem hozható létre"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // QSaveFile writes to a temporary file and only commit replaces the target; cancelWriting
    // leaves the old file in place.
    const QByteArray bytes = document.toText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

IniDocument IniFile::read() const
{
    QMutexLocker lock(&fileMutex());
    return readDocument(m_path);
}

bool IniFile::write(const IniDocument &document) const
{
    QMutexLocker lock(&fileMutex());
    return writeDocument(m_path, document);
}

bool IniFile::edit(const std::function<bool(IniDocument &)> &change, QString *error) const
{
    QMutexLocker lock(&fileMutex());
    // Reading inside the lock means no other write of this process can land between this read and
    // the write below.
    IniDocument doc = readDocument(m_path);
    if (!change(doc))
        return false;
    return writeDocument(m_path, doc, error);
}

std::optional<QString> IniFile::value(const QString &section, const QString &name) const
{
    return read().value(section, name);
}

bool IniFile::setValue(const QString &section, const QString &name, const QString &value) const
{
    return edit([&](IniDocument &doc) { return doc.setValue(section, name, value); });
}

bool IniFile::removeValue(const QString &section, const QString &name) const
{
    // absent records that the value was not there. The change then returns false, so nothing is
    // written, and the call still counts as a success.
    bool absent = false;
    const bool written = edit([&](IniDocument &doc) {
        absent = !doc.removeValue(section, name);
        return !absent;
    });
    return written || absent;
}

} // namespace tavrex
