#pragma once
// The data editors' changes to the drug table. A local form of the picture
// check page, or a review step, becomes a DrugUpdate: a pack key and the new
// values of columns taken from a fixed set. Column names come from that set
// only (never from the form); every value and the key are bound values. Each
// update runs in a transaction of its own; an update that finds no pack, or
// fails, is rolled back and leaves the file as it was.
#include "core/locallink.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace tavrex {

class Database;

// The columns of GY_GYOGYSZER an editor may change.
enum class EditableColumn { Forma, Szin, PicTabletta, PicBliszter, PicDoboz, TerhMax, SzoptMax };
// Upper-case column name ("FORMA", "PIC_TABLETTA", ...).
QString drugColumnName(EditableColumn column);
// The picture column a form names ("pic_tabletta", any letter case); nothing
// for any other text.
std::optional<EditableColumn> pictureColumn(const QString &formValue);

struct DrugUpdate {
    enum Key { QmtId, TttOep };
    enum Kind { Assign, SwapPictures };
    Key key = QmtId;
    QString keyValue;
    Kind kind = Assign;
    // Assign: the columns and their new values. SwapPictures: the two
    // picture columns whose addresses trade places.
    QVector<QPair<EditableColumn, QString>> assignments;
    // The statement as the editors read it (caption and diary), with the
    // values quoted: "update gy_gyogyszer set forma = 'kerek' where qmt_id = '...'".
    QString text() const;
};

// The longest value a form may carry.
inline constexpr int MaxEditorValueLength = 1000;

// A local form of the picture check page as an update ("setDrugForm",
// "picKind", "erasePic"). refusal says why a form was not taken (an unknown
// kind, a column outside the set, a value not on the page's lists, a bad key).
struct FormUpdate {
    std::optional<DrugUpdate> update;
    QString refusal;
};
FormUpdate updateFromLocalForm(const LocalFormValues &values);

// The form kinds updateFromLocalForm takes.
QStringList editorFormKinds();

class DrugDataEditor {
public:
    struct Hooks {
        // The main window's caption: the time and the statement, then the
        // same with "[OK] " or "[ERROR] " in front.
        std::function<void(const QString &)> caption;
        // Closes and opens the connection again after a change (the data module).
        std::function<bool()> reconnect;
        // A change was committed: the drug list shows the new values.
        std::function<void()> changed;
    };

    explicit DrugDataEditor(Database *db) : m_db(db) {}
    void setHooks(const Hooks &hooks) { m_hooks = hooks; }
    void setDatabase(Database *db) { m_db = db; }

    // Runs one update in a transaction. False (and error) when the database
    // refused it or no pack has the key; the file is then unchanged.
    // With notify false the caption, the reconnection and the list refresh
    // are left out (the level review walks a list the refresh would change).
    bool apply(const DrugUpdate &update, QString *error = nullptr, bool notify = true);
    // A submitted local form: refused forms and failed updates write a diary
    // line. Returns "" (the page stays).
    QString submitForm(const LocalFormValues &values);

private:
    bool run(const DrugUpdate &update, QString *error);
    void setCaption(const QString &text);

    Database *m_db;
    Hooks m_hooks;
    QString m_caption;
};

} // namespace tavrex
