/*
 * Builds in one of two ways: with core/htmltext.h present, the three functions forward to the
 * shared helpers; otherwise this file supplies its own. The local highlightWords wraps each
 * occurrence of each trimmed keyword in highlightOpen/highlightClose markup, one keyword pass
 * after another. Matching ignores ASCII case, and text inside tags is copied without markup.
 * removeHighlight strips those pairs again.
 */
#include "core/pagemarkup.h"

#if __has_include("core/htmltext.h")
// The shared text helpers are part of the build: use them.
#include "core/htmltext.h"

namespace tavrex::pagemarkup {

QString collapseDoubles(const QString &text, const QString &unit)
{
    return tavrex::collapseDoubles(text, unit);
}

QString highlightWords(const QString &html, const QStringList &keywords)
{
    return tavrex::highlightWords(html, keywords);
}

QString removeHighlight(const QString &html)
{
    return tavrex::removeHighlight(html);
}

} // namespace tavrex::pagemarkup

#else

namespace tavrex::pagemarkup {

namespace {

// Only ASCII letters are folded, so accented letters must match in case exactly.
char16_t foldAsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// False when the word would run past the end of the text.
bool matchesAt(const QString &text, qsizetype pos, const QString &word)
{
    if (pos + word.size() > text.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (foldAsciiUpper(text.at(pos + k).unicode()) != foldAsciiUpper(word.at(k).unicode()))
            return false;
    }
    return true;
}

QString highlightOne(const QString &html, const QString &word)
{
    const QString open = QString::fromUtf16(highlightOpen);
    const QString close = QString::fromUtf16(highlightClose);
    QString out;
    out.reserve(html.size() + 64);
    // Counts over the source only: the inserted markup is balanced, so the
    // inside/outside decision is the same as over the running result.
    qsizetype opens = 0;
    qsizetype closes = 0;
    auto pass = [&](qsizetype from, qsizetype count) {
        for (qsizetype k = from; k < from + count; ++k) {
            const QChar c = html.at(k);
            if (c == u'<')
                ++opens;
            else if (c == u'>')
                ++closes;
        }
    };
    qsizetype i = 0;
    while (i < html.size()) {
        if (matchesAt(html, i, word)) {
            // Inside or outside is judged by counting brackets. For "<b>x" and word "b" at
            // position 1, opens is 1 and closes is 0, so the match is inside a tag and copied
            // bare; at "x" the counts are equal, so it is wrapped.
            const bool outside = opens == closes;
            if (outside)
                out += open;
            out += html.mid(i, word.size());
            if (outside)
                out += close;
            // The matched characters are counted too, so a keyword holding '<' or '>' still moves
            // the tag state.
            pass(i, word.size());
            i += word.size();
        } else {
            out += html.at(i);
            pass(i, 1);
            ++i;
        }
    }
    return out;
}

} // namespace

QString collapseDoubles(const QString &text, const QString &unit)
{
    // contains() on an empty pattern is always true, so without this return the loop below would
    // never end.
    if (unit.isEmpty())
        return text;
    const QString twice = unit + unit;
    QString result = text;
    // Repeats until no double is left; with unit " ", four spaces become two on the first pass and
    // one on the next.
    while (result.contains(twice))
        result.replace(twice, unit);
    return result;
}

QString highlightWords(const QString &html, const QStringList &keywords)
{
    QString result = html;
    for (const QString &keyword : keywords) {
        const QString word = keyword.trimmed();
        if (word.isEmpty())
            continue;
        // Each keyword runs over the previous keyword's result, markup included.
        result = highlightOne(result, word);
    }
    return result;
}

QString removeHighlight(const QString &html)
{
    const QString open = QString::fromUtf16(highlightOpen);
    const QString close = QString::fromUtf16(highlightClose);
    QString result = html;
    qsizetype at = result.indexOf(open);
    // Removes each opening mark and the first closing mark after it, then searches again from the
    // same place.
    while (at >= 0) {
        result.remove(at, open.size());
        const qsizetype end = result.indexOf(close, at);
        if (end >= 0)
            result.remove(end, close.size());
        at = result.indexOf(open, at);
    }
    return result;
}

} // namespace tavrex::pagemarkup

#endif
