#pragma once
// A product as the offers client names it: coding scheme, scheme version and
// code, written "OEP_TTT|1.0|210027763". A plain value with no I/O.
#include <QString>

namespace tavrex {

class TproductIdentifier
{
public:
    enum class Kind { ttt, ean, other };

    static inline const QString defaultSchemaName = QStringLiteral("OEP_TTT");
    static inline const QString defaultSchemaVersion = QStringLiteral("1.0");

    TproductIdentifier() = default;

    // The three parts around the first two bars, trimmed, case kept; fewer
    // than two bars leave all three empty. The value keeps any further bars.
    void fromText(const QString &text, bool applyDefaultValues);
    // The name trimmed and upper-cased, value and version trimmed.
    void fromParts(const QString &schemaName, const QString &value, const QString &schemaVersion,
                   bool applyDefaultValues);
    // An empty name becomes "OEP_TTT", an empty version "1.0"; the value stays.
    void applyDefaults();

    static TproductIdentifier parse(const QString &text)
    {
        TproductIdentifier id;
        id.fromText(text, true);
        return id;
    }
    static TproductIdentifier ttt(const QString &code)
    {
        TproductIdentifier id;
        id.fromParts(defaultSchemaName, code, defaultSchemaVersion, true);
        return id;
    }

    const QString &schemaName() const { return m_schemaName; }
    const QString &schemaVersion() const { return m_schemaVersion; }
    const QString &value() const { return m_value; }

    // name|version|value, a blank name or version written as its default.
    QString toText() const;
    Kind kind() const;

private:
    QString m_schemaName;
    QString m_schemaVersion;
    QString m_value;
};

} // namespace tavrex
