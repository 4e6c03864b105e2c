#pragma once
// The diagnosis grid's rules: which columns are document columns, their
// icons and hints, the title hints, the action a click on a column runs, and
// the colour of frequent diagnoses. No drawing here.
#include <QColor>
#include <QString>

namespace tavrex::bno {

// The kinds of knowledge a diagnosis can have, one grid column each.
enum class Document { None, Protocol, FinancingProtocol, Law, Therapy, Article, Laboratory, PatientInfo };

// The knowledge actions of the window (button bar and grid columns).
enum class Action { None, Protocols, Laws, Drugs, Articles, Laboratory, PatientInfo };

// The document column of a field name (any case); None for other fields.
Document documentOfField(const QString &field);
// The picture of a document column ("" for None), a file name in res/.
QString documentIcon(Document kind);
// The hint of a document cell: "A BNO diagnózishoz " + what the value says.
// "" for a field that is no document column.
QString cellHint(const QString &field, const QString &value);
// The hint over a column title ("" for titles without one).
QString titleHint(const QString &title);
// The action a click under a column title runs.
Action actionOfTitle(const QString &title);
// The action a click on a document cell runs (by its field).
Action actionOfField(const QString &field);

// A row whose GYAKORI is "T" is yellow, every other row white.
bool isFrequent(const QString &gyakori);
QColor rowColour(const QString &gyakori);

// The usage-statistics name of an action.
QString featureName(Action action);

} // namespace tavrex::bno
