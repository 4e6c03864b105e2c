#pragma once
// The words a solid dose form is described by: the shape and colour lists
// that the advanced search and the editors' reviews offer, and the shape word
// each shape item stands for in GY_GYOGYSZER.FORMA.
#include <QString>
#include <QStringList>

namespace tavrex {

// The shape items without the leading "any"/"unknown" entry: "kerek",
// "kapszula,henger,ovális", ... "különleges" (9 items).
const QStringList &shapeItems();
// The colour items without the leading entry: "áttetsző" ... "többszínű" (14 items).
const QStringList &colourItems();

// The FORMA word a shape item is searched and stored as: "kapszula" for the
// capsule item, "szögletes" for the square one, "többszögletes" for the
// polygon one, otherwise the item itself.
QString shapeWord(const QString &shapeItem);
// The SZIN word of a colour item: "többszin" for the many-coloured item,
// otherwise the item itself.
QString colourWord(const QString &colourItem);

} // namespace tavrex
