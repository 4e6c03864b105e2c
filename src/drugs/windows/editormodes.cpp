/*
 * Runs the drug data editor's tools from the advanced search panel's editor buttons on the drug
 * window's list. DrugEditorModes dispatches on the button caption. The checks open a work list in
 * the window and either show a picture-check page or hand over to review dialogs, which are
 * registered in the editorReviewHandOvers table. Local form submissions of the editor's form kinds
 * go through LocalLinkDispatcher to the DrugDataEditor for as long as this object lives.
 * listCursor lets a review walk the window's list row by row without holding the window itself.
 */
#include "drugs/windows/editormodes.h"

#include "core/diary.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "drugs/windows/frmgy.h"
#include "drugs/windows/advsearchpanel.h"
#include "shell/busycursor.h"
#include "shell/frmbrowser.h"
#include "shell/qmtgrid.h"

#include <QComboBox>
#include <QPushButton>

namespace tavrex {

// A single, function-local table, filled in by whoever provides the review dialogs. Each starter
// that stays unset makes its button do nothing.
EditorReviewHandOvers &editorReviewHandOvers()
{
    static EditorReviewHandOvers handOvers;
    return handOvers;
}

DrugEditorModes::DrugEditorModes(TfrmGy *gy, AdvancedSearchPanel *panel)
    : QObject(gy), m_gy(gy), m_panel(panel), m_editor(gy->search().database() ? gy->search().database() : sharedConnection())
{
    DrugDataEditor::Hooks hooks;
    hooks.caption = [this](const QString &text) {
        if (m_gy)
            m_gy->dialogParent()->setWindowTitle(text);
    };
    hooks.reconnect = [] { return Tdm::instance() ? Tdm::instance()->reconnect() : true; };
    // After every change the editor reports, the list is reopened and keeps its current row.
    hooks.changed = [this] { refreshList(); };
    m_editor.setHooks(hooks);
    auto &dispatcher = LocalLinkDispatcher::instance();
    for (const QString &kind : editorFormKinds())
        m_formTickets << qMakePair(kind, dispatcher.setFormHandler(kind, [this](const LocalFormValues &values) {
                                       return m_editor.submitForm(values);
                                   }));
    connect(panel, &AdvancedSearchPanel::editorButtonClicked, this, &DrugEditorModes::run);
}

DrugEditorModes::~DrugEditorModes()
{
    for (const auto &[kind, ticket] : std::as_const(m_formTickets))
        LocalLinkDispatcher::instance().removeFormHandler(kind, ticket);
}

// Matches the clicked caption against the translated button texts. An unknown caption does
// nothing.
void DrugEditorModes::run(const QString &caption)
{
    if (caption == tr("Ellenőrzés"))
        showPictureCheck();
    else if (caption == tr("forma"))
        showDifferences(shapeDifferenceStatement());
    else if (caption == tr("Szín"))
        showDifferences(colourDifferenceStatement());
    else if (caption == tr("Kép"))
        showDifferences(pictureDifferenceStatement());
    else if (caption == tr("Terhesség"))
        startPregnancyEditor();
    else if (caption == tr("Alkel feldolgozás"))
        startMorphologyProcessing();
    else if (caption == tr("Vetélés"))
        startMiscarriageCheck();
}

void DrugEditorModes::showPictureCheck()
{
    if (!m_gy)
        return;
    // The page title is built from the shape and colour currently chosen in the panel's morphology
    // boxes.
    const QString title = pictureCheckTitle(m_panel->cbMorphForma->currentText(), m_panel->cbMorphColor->currentText());
    const QString path = writePictureCheckPage(pictureCheckPage(title, pictureCheckRows(m_gy->search().qGy())));
    if (path.isEmpty()) {
        writeDiaryError(QStringLiteral("picValid"), QStringLiteral("the page cannot be written"));
        return;
    }
    TfrmBrowser::showPage(path, tr("Gyógyszerfotók ellenőrzése - ") + title, 0, 1024, m_gy->dialogParent());
}

void DrugEditorModes::showDifferences(const QString &statement)
{
    if (!m_gy)
        return;
    // The error is logged only when the open failed and left a message. The picture check below
    // runs either way, on whatever list the window holds.
    if (!m_gy->openDrugList(statement) && !m_gy->search().lastError().isEmpty())
        writeDiaryError(QStringLiteral("editorDifferences"), m_gy->search().lastError());
    showPictureCheck();
}

void DrugEditorModes::refreshList()
{
    if (!m_gy)
        return;
    DrugSearch &search = m_gy->search();
    // The row is read before reopening, because reopening moves the grid back to its start.
    const int row = m_gy->qmtGrid1->currentRow();
    if (!search.qGy().isOpen() || !search.openOnGy(search.qGy().sql()))
        return;
    // The row is restored only when it still exists. For example, row 12 is not restored after the
    // list shrinks to 10 records.
    if (row >= 0 && row < search.qGy().recordCount())
        m_gy->qmtGrid1->setCurrentIndex(m_gy->qmtGrid1->model()->index(row, 0));
}

DrugListCursor DrugEditorModes::listCursor()
{
    // Each function checks the QPointer, so a review that outlives the window gets 0, -1, empty
    // strings or false instead of touching a deleted window.
    QPointer<TfrmGy> gy = m_gy;
    DrugListCursor c;
    c.rowCount = [gy] { return gy ? gy->search().qGy().recordCount() : 0; };
    c.currentRow = [gy] { return gy ? gy->qmtGrid1->currentRow() : -1; };
    c.value = [gy](const QString &field) { return gy ? gy->qmtGrid1->fieldValue(field).toString() : QString(); };
    c.column = [gy](int column) {
        if (!gy)
            return QString();
        const int row = gy->qmtGrid1->currentRow();
        const Query &q = gy->search().qGy();
        // Reads a field by position from the query, at the grid's current row. A column beyond the
        // field count gives an empty string.
        return row >= 0 && column < q.fieldCount() ? q.value(row, column).toString() : QString();
    };
    c.moveNext = [gy] {
        if (!gy)
            return false;
        const int row = gy->qmtGrid1->currentRow();
        // Returns false on the last row, which tells the review that the list is done.
        if (row + 1 >= gy->search().qGy().recordCount())
            return false;
        gy->qmtGrid1->setCurrentIndex(gy->qmtGrid1->model()->index(row + 1, 0));
        return true;
    };
    return c;
}

void DrugEditorModes::startPregnancyEditor()
{
    if (!m_gy)
        return;
    // A failed open with an error message stops here. Otherwise both code lists are filled and the
    // review starts on whatever the window shows.
    if (!m_gy->openDrugList(pregnancyWorkListStatement()) && !m_gy->search().lastError().isEmpty()) {
        writeDiaryError(QStringLiteral("editTerhesseg"), m_gy->search().lastError());
        return;
    }
    KeyValueList pregnancy, breastFeeding;
    Database *db = m_gy->search().database();
    FillMapComboSQL(pregnancy, pregnancyCodesStatement(), QStringLiteral("FIGYELMEZTETES"), QStringLiteral("TERH_FIGY_KOD"), db);
    FillMapComboSQL(breastFeeding, breastFeedingCodesStatement(), QStringLiteral("FIGYELMEZTETES"),
                    QStringLiteral("SZOPT_FIGY_KOD"), db);
    LevelSaver save = [this](const QString &ttt, bool isPregnancy, const QString &code, QString *error) {
        DrugUpdate u;
        u.key = DrugUpdate::TttOep;
        u.keyValue = ttt;
        // A single assignment, to the pregnancy or the breast-feeding maximum, keyed by the drug's
        // TTT_OEP code. The update text goes to the diary before it is applied.
        u.assignments = {{isPregnancy ? EditableColumn::TerhMax : EditableColumn::SzoptMax, code}};
        writeDiary(u.text());
        return m_editor.apply(u, error, false);
    };
    if (editorReviewHandOvers().startLevelReview)
        editorReviewHandOvers().startLevelReview(pregnancy, breastFeeding, listCursor(), save,
                                                 m_gy->qmtGrid1->fieldValue(QStringLiteral("TTT_OEP")).toString().trimmed(),
                                                 m_gy->dialogParent());
}

void DrugEditorModes::startMorphologyProcessing()
{
    if (!m_gy)
        return;
    // The last processed ALK_ID, kept in the user's settings, is passed on so the review can go on
    // from there.
    const QString last = readUserString(QString(settingkeys::LastAlkIdProc));
    Query q(m_gy->search().database());
    QStringList ids, names;
    // A failed query is logged, and the review still starts with empty id and name lists.
    if (!q.open(spcIdWorkListStatement())) {
        writeDiaryError(QStringLiteral("editMorph"), q.lastError());
    } else {
        for (; !q.eof(); q.next()) {
            ids << q.asString(QStringLiteral("ALK_ID"));
            names << q.asString(QStringLiteral("GY_NEV"));
        }
    }
    if (editorReviewHandOvers().startMorphReview)
        editorReviewHandOvers().startMorphReview(ids, names, last,
                                                 m_gy->qmtGrid1->fieldValue(QStringLiteral("TTT_OEP")).toString().trimmed(),
                                                 m_gy->dialogParent());
}

void DrugEditorModes::startMiscarriageCheck()
{
    if (!m_gy)
        return;
    // The "Vetélés" button is looked up by its caption, hidden while the codes are gathered and
    // the review runs, and shown again afterwards.
    QPushButton *button = nullptr;
    for (QPushButton *b : std::as_const(m_panel->editorButtons))
        if (b->text() == tr("Vetélés"))
            button = b;
    if (button)
        button->hide();
    QStringList unchecked;
    {
        // The busy cursor is scoped to the block, so it is gone before the review dialog starts.
        BusyCursor busy;
        Query q(m_gy->search().database());
        QStringList codes;
        if (!q.open(miscarriageListStatement()))
            writeDiaryError(QStringLiteral("veteles"), q.lastError());
        else
            for (; !q.eof(); q.next())
                codes << q.asString(1);
        // The file's lines are passed with the query's codes to uncheckedMiscarriageCodes, and
        // only its result goes to the review.
        const QStringList reviewed = ReviewLog().readLines(QStringLiteral("veteles_validalas.txt"));
        unchecked = uncheckedMiscarriageCodes(codes, reviewed);
    }
    if (editorReviewHandOvers().startMiscarriageReview)
        editorReviewHandOvers().startMiscarriageReview(unchecked, m_gy->dialogParent());
    if (button)
        button->show();
}

} // namespace tavrex
