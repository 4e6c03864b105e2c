/*
 * Keeps the fixed shape and colour item lists that the search and editors offer, and maps a chosen
 * item to the single word it is searched and stored as. Both lists are function-local statics
 * built on first call and returned by reference, so every caller shares one copy.
 */
#include "core/morphologywords.h"

namespace tavrex {

const QStringList &shapeItems()
{
    static const QStringList items = {
        QStringLiteral("kerek"),          QStringLiteral("kapszula,henger,ovális"),
        QStringLiteral("torpedó"),        QStringLiteral("háromszög"),
        QStringLiteral("szögletes, rombusz"), QStringLiteral("öt- hat- hét- nyolcszög"),
        QStringLiteral("D-alak"),         QStringLiteral("szív"),
        QStringLiteral("különleges"),
    };
    return items;
}

const QStringList &colourItems()
{
    static const QStringList items = {
        QStringLiteral("áttetsző"), QStringLiteral("fehér"),     QStringLiteral("szürke"),
        QStringLiteral("fekete"),   QStringLiteral("barna"),     QStringLiteral("vörös"),
        QStringLiteral("rózsaszín"), QStringLiteral("drapp"),    QStringLiteral("sárga"),
        QStringLiteral("narancssárga"), QStringLiteral("zöld"),  QStringLiteral("kék"),
        QStringLiteral("lila"),     QStringLiteral("többszínű"),
    };
    return items;
}

QString shapeWord(const QString &shapeItem)
{
    // Tested in this order; the last match wins.
    QString word = shapeItem;
    // Worked cases: "kapszula,henger,ovális" matches only the first test and gives "kapszula";
    // "szögletes, rombusz" gives "szögletes"; "öt- hat- hét- nyolcszög" gives "többszögletes";
    // items such as "kerek" or "szív" match none and come back unchanged.
    if (shapeItem.contains(QLatin1String("kapszula")))
        word = QStringLiteral("kapszula");
    if (shapeItem.contains(QStringLiteral("szögletes")))
        word = QStringLiteral("szögletes");
    if (shapeItem.contains(QStringLiteral("öt-")))
        word = QStringLiteral("többszögletes");
    return word;
}

QString colourWord(const QString &colourItem)
{
    // Only the many-coloured item is renamed; every other colour item is already its own stored
    // word.
    return colourItem.contains(QStringLiteral("többszínű")) ? QStringLiteral("többszin") : colourItem;
}

} // namespace tavrex
