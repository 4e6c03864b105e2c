/*
 * Reads and writes product identifiers of the form name|version|value, fills in the default scheme
 * name and version when asked, and sorts an identifier into TTT, EAN or other by its scheme name.
 * The parsing functions reset or overwrite all three fields, so one object can be reused for
 * several texts.
 */
#include "offers/productidentifier.h"

namespace tavrex {

// Clearing first means a text with fewer than two bars leaves nothing from an earlier parse.
// Example: "OEP_TTT| 1.0 |2100|x" gives "OEP_TTT", "1.0" and "2100|x". "A|B" gives three empty
// parts, which become "OEP_TTT", "1.0" and "" when defaults are applied.
void TproductIdentifier::fromText(const QString &text, bool applyDefaultValues)
{
    m_schemaName.clear();
    m_schemaVersion.clear();
    m_value.clear();
    const int first = text.indexOf(QLatin1Char('|'));
    const int second = first >= 0 ? text.indexOf(QLatin1Char('|'), first + 1) : -1;
    if (second >= 0) {
        m_schemaName = text.left(first).trimmed();
        m_schemaVersion = text.mid(first + 1, second - first - 1).trimmed();
        m_value = text.mid(second + 1).trimmed();
    }
    if (applyDefaultValues)
        applyDefaults();
}

void TproductIdentifier::fromParts(const QString &schemaName, const QString &value, const QString &schemaVersion,
                                   bool applyDefaultValues)
{
    m_schemaName = schemaName.trimmed().toUpper();
    m_value = value.trimmed();
    m_schemaVersion = schemaVersion.trimmed();
    if (applyDefaultValues)
        applyDefaults();
}

void TproductIdentifier::applyDefaults()
{
    if (m_schemaName.isEmpty())
        m_schemaName = defaultSchemaName;
    if (m_schemaVersion.isEmpty())
        m_schemaVersion = defaultSchemaVersion;
}

QString TproductIdentifier::toText() const
{
    // A name or version that is blank after trimming is written as its default, even if
    // applyDefaults was never called.
    const QString name = m_schemaName.trimmed().isEmpty() ? defaultSchemaName : m_schemaName;
    const QString version = m_schemaVersion.trimmed().isEmpty() ? defaultSchemaVersion : m_schemaVersion;
    return name + QLatin1Char('|') + version + QLatin1Char('|') + m_value;
}

TproductIdentifier::Kind TproductIdentifier::kind() const
{
    // EAN is tested last and wins.
    Kind k = Kind::other;
    // The comparison is case-sensitive. fromParts upper-cases the name but fromText keeps its
    // case, so "ean|1.0|5990" read from text counts as other.
    if (m_schemaName == QLatin1String("OEP_TTT") || m_schemaName.startsWith(QLatin1String("OEP_TTT_")))
        k = Kind::ttt;
    if (m_schemaName == QLatin1String("EAN") || m_schemaName.startsWith(QLatin1String("EAN_")))
        k = Kind::ean;
    return k;
}

} // namespace tavrex
