#pragma once
// The morphology search of the drug window: a pack is looked for by its
// shape, its colour and the main group of its ATC code. This unit holds the
// three lists' contents and composes the conditions; the panel (windows/)
// only shows the lists.
#include <QString>
#include <QStringList>

namespace tavrex {

struct AtcMainGroup {
    QString name;   // "CARDIOVASCULARIS RENDSZER"
    QString letter; // "C" ("NONE" for the first entry)
};

// "<Mindegy>" and the 14 main groups, in list order.
const QList<AtcMainGroup> &atcMainGroups();

// The three lists as the panel shows them: "<Mindegy>" first.
QStringList morphShapeList();
QStringList morphColourList();
QStringList morphGroupList();

// The conditions for the chosen list indexes (0 = "<Mindegy>"): each chosen
// list adds " AND FORMA = ...", " AND SZIN like '%...%'" or
// " AND g.ATC_QMT like 'C%'". Empty when nothing is chosen; an index
// outside its list counts as not chosen.
QString morphologyConditions(int shapeIndex, int colourIndex, int groupIndex);

// The drug list statement of a choice: the base statement without its join
// marker, the conditions and the order clause. Empty when nothing is chosen.
QString morphologyStatement(int shapeIndex, int colourIndex, int groupIndex);

} // namespace tavrex
