#pragma once
// A small INI text store: "[section]" header lines, then one name=value line
// per value. Section and value names compare without regard to letter case,
// as Windows private profile files do; the spelling first written is kept.
// Values are trimmed when read; a value with blanks at either end, or one
// that is itself enclosed in double quotes, is written inside a pair of double
// quotes that reading removes again. Line breaks inside a value become blanks.
//
// IniFile reads the file on every call (no cache) and replaces it atomically
// (QSaveFile), so a crash never leaves a half-written file. The file is read
// as UTF-8, or as Windows-1250 when it is not valid UTF-8 (files written by
// older Windows versions), and written as UTF-8.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace tavrex {

using IniValues = QList<std::pair<QString, QString>>;

// The parsed text of one INI file. Lines it does not touch (comments, blank
// lines, other values) are written back as they were.
class IniDocument
{
public:
    static IniDocument parse(const QString &text);
    QString toText() const;

    std::optional<QString> value(const QString &section, const QString &name) const;
    bool hasSection(const QString &section) const;
    QStringList sectionNames() const;
    IniValues values(const QString &section) const;

    // False (and nothing changed) for a name or section that cannot be
    // written as one INI line.
    bool setValue(const QString &section, const QString &name, const QString &value);
    bool removeValue(const QString &section, const QString &name);

    static bool isValidSection(const QString &section);
    static bool isValidName(const QString &name);

private:
    struct Line
    {
        QString raw;
        QString name;  // trimmed name of a value line; empty for other lines
        QString value; // decoded value of a value line
    };
    struct Section
    {
        QString name; // the lines before the first header have no name
        bool header = false;
        QList<Line> lines;
    };
    Section *findSection(const QString &section);
    const Section *findSection(const QString &section) const;

    QList<Section> m_sections;
    QString m_eol = QStringLiteral("\n");
};

class IniFile
{
public:
    explicit IniFile(const QString &path);
    const QString &path() const { return m_path; }

    // The whole file; an empty document when it is missing or unreadable.
    IniDocument read() const;
    // Replaces the file atomically. False when it cannot be written: the
    // folder is not writable, or the file is marked read-only.
    bool write(const IniDocument &document) const;

    // Reads the file, applies change and writes the result back, all under one
    // lock. Nothing is written when change gives false. When the write fails,
    // *error (if given) tells why; it stays untouched otherwise.
    bool edit(const std::function<bool(IniDocument &)> &change, QString *error = nullptr) const;

    std::optional<QString> value(const QString &section, const QString &name) const;
    bool setValue(const QString &section, const QString &name, const QString &value) const;
    // True when the value is gone afterwards (also when there was none).
    bool removeValue(const QString &section, const QString &name) const;

private:
    QString m_path;
};

} // namespace tavrex
