#pragma once
// Text rules of the family-doctor articles and the link values of the
// knowledge pages.
#include <QString>

namespace tavrex::knowledge {

// The excerpt of an article text whose diagnosis words are highlighted: the
// sentence around the first highlighted word ("..." where it was cut), or the
// first sentence when nothing is highlighted.
QString articleExcerpt(const QString &highlightedText);

// The excerpt of the article index: the whole text below 140 characters,
// else up to the first sentence end from character 140 when that comes by
// character 200, else the first 200 characters and "...".
QString shortExcerpt(const QString &text);

// The shown name of a book code ("GPU2008" -> "Családorvosi update 2008").
QString bookName(const QString &code);

// A link value "x+bno=code": x and the code (empty unless the key is BNO).
struct LinkValue {
    QString value;
    QString code;
};
LinkValue splitLinkValue(const QString &linkValue);

} // namespace tavrex::knowledge
