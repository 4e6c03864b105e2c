#pragma once
// Page composition: templates with "#name#" placeholders, the shared picture
// locator, and writing composed pages into the work folder.
#include <QHash>
#include <QString>

namespace tavrex {

// Text made safe to stand in a page: & < > " and ' become entities.
QString htmlEscaped(const QString &text);

// "file://" + programDir() + "res": the folder of the page pictures.
QString imageLocator();

// Replaces "#imageLocator#" (any letter case) and repairs a doubled "file://".
QString applyImageLocator(const QString &html);

// Full path of a composed page of the given kind in tempDir(). The name must be
// a plain file name (no folder part, no ".."); anything else gives "".
QString pagePath(const QString &fileName);

// Writes html (UTF-8) as tempDir() + fileName, replacing the previous page of
// that kind. Returns the full path, or "" when the name is not a plain file
// name or the file cannot be written. Never throws.
QString writePage(const QString &fileName, const QString &html);
// The same with a byte-order mark before the text, which tells the browser the
// file is UTF-8 without touching the markup (no copy of the page is made).
QString writePageWithBom(const QString &fileName, const QString &html);

// Reads a template file (UTF-8); "" when it cannot be read. A relative name is
// taken from programDir().
QString readTemplateFile(const QString &fileName);

// A page template. Placeholders are names between two '#' characters, matched
// without regard to letter case; all occurrences are replaced in one pass over
// the template, so text that was filled in is never searched for placeholders
// again. set() escapes its text; setMarkup() is for values that hold markup by
// design (composed rows, links the program made itself).
class PageTemplate
{
public:
    PageTemplate() = default;
    explicit PageTemplate(QString templateText);

    static PageTemplate fromFile(const QString &fileName);

    PageTemplate &set(const QString &name, const QString &text);
    PageTemplate &setMarkup(const QString &name, const QString &html);

    const QString &templateText() const { return m_text; }

    // The composed page: placeholders filled, "#imageLocator#" replaced and
    // doubled "file://" collapsed. Unknown placeholders stay as they are.
    QString html() const;

    // Composes and writes the page under its fixed name; see writePage().
    QString save(const QString &fileName) const;

private:
    QString m_text;
    QHash<QString, QString> m_values; // lower-cased name -> replacement
};

// Fills the placeholders of any template text in one pass (names compared
// without regard to case; values used as given).
QString fillPlaceholders(const QString &templateText, const QHash<QString, QString> &values);

} // namespace tavrex
