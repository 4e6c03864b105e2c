/*
 * Turns submitted picture-check forms into DrugUpdate values and writes them to GY_GYOGYSZER
 * through the SQLite C API. updateFromLocalForm checks the key length, the value lengths, the kind
 * and the column or word lists, and returns either an update or a refusal. apply renders the
 * update's readable text for the caption and the diary, then run builds a parameterised UPDATE and
 * executes it inside BEGIN IMMEDIATE. run commits only when a row changed and rolls back
 * otherwise. After a success with notify, the reconnect hook runs before the changed hook.
 */
#include "drugs/drugeditor.h"

#include "core/database.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/morphologywords.h"
#include "core/sqliteapi.h"
#include "core/textutil.h"

#include <QTime>

namespace tavrex {

namespace {

// Pairs each editable column with its upper-case database name; kColumns is the only source of the
// column names placed into SQL.
struct ColumnInfo {
    EditableColumn column;
    const char *name;
};

constexpr ColumnInfo kColumns[] = {
    {EditableColumn::Forma, "FORMA"},           {EditableColumn::Szin, "SZIN"},
    {EditableColumn::PicTabletta, "PIC_TABLETTA"}, {EditableColumn::PicBliszter, "PIC_BLISZTER"},
    {EditableColumn::PicDoboz, "PIC_DOBOZ"},     {EditableColumn::TerhMax, "TERH_MAX"},
    {EditableColumn::SzoptMax, "SZOPT_MAX"},
};

// TttOep is used for any key other than QmtId.
QString keyColumn(DrugUpdate::Key key)
{
    return key == DrugUpdate::QmtId ? QStringLiteral("QMT_ID") : QStringLiteral("TTT_OEP");
}

bool onList(const QString &value, const QStringList &words)
{
    // "egyeb" is accepted in addition to every word on the list.
    return value == QLatin1String("egyeb") || words.contains(value);
}

QStringList shapeWords()
{
    // The form's shape value must equal one of these words, one per shape item in list order.
    QStringList out;
    for (const QString &item : shapeItems())
        out << shapeWord(item);
    return out;
}

QStringList colourWords()
{
    QStringList out;
    for (const QString &item : colourItems())
        out << colourWord(item);
    return out;
}

FormUpdate refused(const QString &why)
{
    // A refusal carries no update, so callers test update to learn whether the form was taken.
    return {std::nullopt, why};
}

// Owns one prepared statement and finalizes it in the destructor on every path, including when
// prepare failed and m_stmt stayed null.
class Statement {
public:
    Statement(sqlite3 *db, const QString &sql) { m_rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    void bind(int index, const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, so the local utf8 buffer may be destroyed
        // as soon as bind returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Reports the message from sqlite3_exec when there is one, otherwise the connection's last error.
// The message is freed in both cases, and error may be null.
bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

} // namespace

QString drugColumnName(EditableColumn column)
{
    // Linear scan of kColumns; a column not in the table yields an empty name.
    for (const ColumnInfo &c : kColumns)
        if (c.column == column)
            return QString::fromLatin1(c.name);
    return {};
}

std::optional<EditableColumn> pictureColumn(const QString &formValue)
{
    // Trimming and upper-casing make " pic_doboz" match PIC_DOBOZ. FORMA or any other non-picture
    // name gives nothing.
    const QString upper = formValue.trimmed().toUpper();
    for (EditableColumn c : {EditableColumn::PicTabletta, EditableColumn::PicBliszter, EditableColumn::PicDoboz})
        if (drugColumnName(c) == upper)
            return c;
    return std::nullopt;
}

QString DrugUpdate::text() const
{
    // The key is quoted with quotedStr. This text is only shown and logged; run builds its own
    // statement with bound values.
    const QString where = QStringLiteral(" where ") + keyColumn(key).toLower() + QStringLiteral(" = ") + quotedStr(keyValue);
    // A swap with exactly two entries is written column to column: picture columns PIC_TABLETTA
    // then PIC_DOBOZ give "set pic_tabletta = pic_doboz, pic_doboz = pic_tabletta". A swap of any
    // other size falls through to the plain listing.
    if (kind == SwapPictures && assignments.size() == 2) {
        const QString a = drugColumnName(assignments[0].first).toLower();
        const QString b = drugColumnName(assignments[1].first).toLower();
        return QStringLiteral("update gy_gyogyszer set ") + a + QStringLiteral(" = ") + b + QStringLiteral(", ") + b
               + QStringLiteral(" = ") + a + where;
    }
    QStringList parts;
    for (const auto &[column, value] : assignments)
        parts << drugColumnName(column).toLower() + QStringLiteral(" = ") + quotedStr(value);
    return QStringLiteral("update gy_gyogyszer set ") + parts.join(QStringLiteral(", ")) + where;
}

QStringList editorFormKinds()
{
    return {QStringLiteral("setDrugForm"), QStringLiteral("picKind"), QStringLiteral("erasePic")};
}

FormUpdate updateFromLocalForm(const LocalFormValues &values)
{
    const QString kind = values.value(QStringLiteral("formKind"));
    const QString key = values.value(QStringLiteral("qmtid")).trimmed();
    // A pack is named by its 13-character QMT id.
    if (key.size() != 13)
        return refused(QStringLiteral("the pack id is not a QMT id: ") + key.left(40));
    // Every field of the form, not only the ones used, is checked against MaxEditorValueLength
    // before the kind is looked at.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().size() > MaxEditorValueLength)
            return refused(QStringLiteral("the value of ") + it.key().left(40) + QStringLiteral(" is too long"));

    DrugUpdate u;
    u.key = DrugUpdate::QmtId;
    u.keyValue = key;
    // Kind names compare without regard to case, so "SETDRUGFORM" is taken too.
    if (kind.compare(QLatin1String("setDrugForm"), Qt::CaseInsensitive) == 0) {
        const QString forma = values.value(QStringLiteral("forma"));
        const QString szin = values.value(QStringLiteral("szin"));
        if (!onList(forma, shapeWords()))
            return refused(QStringLiteral("not a shape word: ") + forma.left(40));
        if (!onList(szin, colourWords()))
            return refused(QStringLiteral("not a colour word: ") + szin.left(40));
        // Shape and colour are always written together in one update.
        u.assignments = {{EditableColumn::Forma, forma}, {EditableColumn::Szin, szin}};
        return {u, {}};
    }
    if (kind.compare(QLatin1String("picKind"), Qt::CaseInsensitive) == 0) {
        const auto actual = pictureColumn(values.value(QStringLiteral("actualPic")));
        // Both the current and the target value must name picture columns. The swap carries empty
        // values because run binds no values for a swap.
        const auto target = pictureColumn(values.value(QStringLiteral("forma")));
        if (!actual || !target)
            return refused(QStringLiteral("not a picture column: ") + values.value(QStringLiteral("actualPic")).left(40)
                           + QStringLiteral(", ") + values.value(QStringLiteral("forma")).left(40));
        u.kind = DrugUpdate::SwapPictures;
        u.assignments = {{*actual, QString()}, {*target, QString()}};
        return {u, {}};
    }
    if (kind.compare(QLatin1String("erasePic"), Qt::CaseInsensitive) == 0) {
        const auto column = pictureColumn(values.value(QStringLiteral("picType")));
        if (!column)
            return refused(QStringLiteral("not a picture column: ") + values.value(QStringLiteral("picType")).left(40));
        // Erasing assigns an empty value to the one named picture column.
        u.assignments = {{*column, QString()}};
        return {u, {}};
    }
    return refused(QStringLiteral("unknown form kind: ") + kind.left(40));
}

bool DrugDataEditor::run(const DrugUpdate &u, QString *error)
{
    if (!m_db || !m_db->handle()) {
        *error = QStringLiteral("no database");
        return false;
    }
    // An update with no assignments, or a swap without exactly two, is refused before any SQL
    // runs.
    if (u.assignments.isEmpty() || (u.kind == DrugUpdate::SwapPictures && u.assignments.size() != 2)) {
        *error = QStringLiteral("nothing to change");
        return false;
    }
    // Column names from the fixed set; the values and the key are bound.
    QStringList sets;
    if (u.kind == DrugUpdate::SwapPictures) {
        const QString a = drugColumnName(u.assignments[0].first);
        const QString b = drugColumnName(u.assignments[1].first);
        // SQL evaluates every right-hand side from the row as it was before the update, so "a = b,
        // b = a" exchanges the two values.
        sets << a + QStringLiteral(" = ") + b << b + QStringLiteral(" = ") + a;
    } else {
        for (int i = 0; i < u.assignments.size(); ++i)
            sets << drugColumnName(u.assignments[i].first) + QStringLiteral(" = ?") + QString::number(i + 1);
    }
    // Values get placeholders ?1 to ?n and the key gets ?n+1. A swap has no value placeholders, so
    // its key is ?1. Example: setDrugForm gives "FORMA = ?1, SZIN = ?2 WHERE QMT_ID = ?3".
    const int keyIndex = u.kind == DrugUpdate::SwapPictures ? 1 : int(u.assignments.size()) + 1;
    const QString sql = QStringLiteral("UPDATE GY_GYOGYSZER SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                        + keyColumn(u.key) + QStringLiteral(" = ?") + QString::number(keyIndex);

    sqlite3 *db = m_db->handle();
    // BEGIN IMMEDIATE takes the write lock before the statement is prepared, so a busy database
    // fails here and nothing is rolled back.
    if (!exec(db, "BEGIN IMMEDIATE", error))
        return false;
    bool ok = false;
    {
        // The inner scope finalizes the statement before COMMIT or ROLLBACK runs.
        Statement st(db, sql);
        if (!st.ok()) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            if (u.kind == DrugUpdate::Assign)
                for (int i = 0; i < u.assignments.size(); ++i)
                    st.bind(i + 1, u.assignments[i].second);
            st.bind(keyIndex, u.keyValue);
            // Zero changed rows counts as a failure, so an unknown key is rolled back and reported
            // instead of committed silently.
            if (st.step() != SQLITE_DONE)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            else if (sqlite3_changes(db) == 0)
                *error = QStringLiteral("no pack has the key ") + u.keyValue.left(40);
            else
                ok = true;
        }
    }
    // A failed COMMIT also falls through to ROLLBACK, with error holding the commit's message.
    if (ok && exec(db, "COMMIT", error))
        return true;
    QString ignored;
    // The rollback's own error is discarded, so error keeps the first failure.
    exec(db, "ROLLBACK", &ignored);
    return false;
}

void DrugDataEditor::setCaption(const QString &text)
{
    if (m_hooks.caption)
        m_hooks.caption(text);
}

bool DrugDataEditor::apply(const DrugUpdate &update, QString *error, bool notify)
{
    const QString statement = update.text();
    // The caption is the time and the statement text, e.g. "14:03:07 - update gy_gyogyszer set
    // forma = ...".
    const QString caption = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - ") + statement;
    if (notify)
        setCaption(caption);
    QString why;
    if (!run(update, &why)) {
        if (notify)
            setCaption(QStringLiteral("[ERROR] ") + caption);
        // Failures reach the diary even when notify is false, with the statement cut to 200
        // characters.
        writeDiaryError(QStringLiteral("drugEditor (") + statement.left(200) + u')', why);
        if (error)
            *error = why;
        return false;
    }
    // Without notify, a success changes no caption, reconnects nothing and refreshes no list.
    if (!notify)
        return true;
    setCaption(QStringLiteral("[OK] ") + caption);
    // reconnect runs before changed, so the list refresh happens after the connection has been
    // opened again.
    if (m_hooks.reconnect)
        m_hooks.reconnect();
    if (m_hooks.changed)
        m_hooks.changed();
    return true;
}

QString DrugDataEditor::submitForm(const LocalFormValues &values)
{
    const FormUpdate form = updateFromLocalForm(values);
    // A refused form is logged with its kind and never applied; both paths return an empty string.
    if (!form.update) {
        writeDiaryError(QStringLiteral("drugEditor (formKind = ") + values.value(QStringLiteral("formKind")).left(40) + u')',
                        QStringLiteral("refused: ") + form.refusal);
        return {};
    }
    // Applied with notify, so a success updates the caption and refreshes the list, and apply logs
    // any failure itself.
    apply(*form.update);
    return {};
}

} // namespace tavrex
