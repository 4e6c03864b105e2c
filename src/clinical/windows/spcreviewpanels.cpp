/*
 * Three review panels that sit in the SPC window's vertical layout, above the page view. The level
 * and miscarriage panels ask the window's viewer for a web-service fetch, then handle the viewer's
 * fetched signal only while their m_waiting flag is set. The morphology panel walks a fixed list
 * of ids, finds each id's TTT code in the database and asks the window to show a chapter. Answers
 * go to a LevelSaver callback or are appended to a ReviewLog.
 */
#include "clinical/windows/spcreviewpanels.h"

#include "clinical/spcviewer.h"
#include "clinical/windows/frmshowspc.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/morphologywords.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "shell/browserview.h"
#include "shell/morphpictures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrex {

namespace {

QLabel *boldLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The combo shows codes.items, but a chosen index is read and preselected through codes.values, so
// both lists must share one order. Index -1 leaves nothing chosen.
QComboBox *codeCombo(QWidget *parent, const KeyValueList &codes)
{
    auto *c = new QComboBox(parent);
    c->addItems(codes.items);
    c->setCurrentIndex(-1);
    c->setMinimumContentsLength(30);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QToolButton *arrowButton(QWidget *parent, Qt::ArrowType arrow)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setAutoRaise(false);
    return b;
}

// One translatable entry is put in front, so the real items start at index 1.
QStringList withUnknown(const QStringList &items)
{
    return QStringList{QCoreApplication::translate("TfrmShowSPC", "<Ismeretlen>")} + items;
}

} // namespace

void addReviewPanel(TfrmShowSPC *window, QWidget *panel)
{
    // Without a QVBoxLayout the panel stays a hidden child and is not placed. If the view is
    // missing from the layout, indexOf gives -1 and insertWidget appends at the end.
    auto *layout = qobject_cast<QVBoxLayout *>(window->layout());
    if (!layout)
        return;
    layout->insertWidget(layout->indexOf(window->view()), panel);
}

// ---- level review -----------------------------------------------------------------------------

LevelReviewPanel::LevelReviewPanel(TfrmShowSPC *window, const KeyValueList &pregnancy,
                                   const KeyValueList &breastFeeding, const DrugListCursor &list, const LevelSaver &save)
    : QFrame(window), m_window(window), m_pregnancy(pregnancy), m_breastFeeding(breastFeeding), m_list(list), m_save(save)
{
    setObjectName(QStringLiteral("pnlLevelReview"));
    setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(this);
    lCaption = boldLabel(this);
    lCaption->setText(tr("Terhesség és szoptatás feldolgozása: "));
    v->addWidget(lCaption);
    auto *row = new QHBoxLayout;
    cbTerh = codeCombo(this, pregnancy);
    cbSzopt = codeCombo(this, breastFeeding);
    btnSave = new QPushButton(tr("Ment + következő"), this);
    row->addWidget(cbTerh, 1);
    row->addWidget(cbSzopt, 1);
    row->addWidget(btnSave);
    v->addLayout(row);
    hide();
    addReviewPanel(window, this);
    connect(btnSave, &QPushButton::clicked, this, &LevelReviewPanel::saveAndNext);
    // Every fetch of the viewer reaches onFetched, and m_waiting decides whether the panel takes
    // it.
    connect(window->viewer(), &SpcViewer::fetched, this, &LevelReviewPanel::onFetched);
}

void LevelReviewPanel::startLevelReview(const QString &ttt)
{
    m_ttt = ttt;
    // The flag is set before the fetch starts, so a fetched signal emitted during the call is
    // still taken.
    m_waiting = true;
    m_window->viewer()->fetchFromWebService(ttt, QStringLiteral("4.6"));
}

// A blank value keeps the current choice. A value missing from codes.values gives index -1 and
// clears the choice, while values {"1","2"} with " 2 " select index 1.
void LevelReviewPanel::preselect(QComboBox *combo, const KeyValueList &codes, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    combo->setCurrentIndex(int(codes.values.indexOf(v)));
}

void LevelReviewPanel::onFetched(const QString &html)
{
    if (!m_waiting)
        return;
    // Clearing the flag first means later fetches are ignored until the next startLevelReview.
    m_waiting = false;
    const QString h = markLevelPhrases(html);
    show();
    // The counter counts review pages shown. The list callbacks are optional: without them the
    // caption gets a row count of 0 and an empty name.
    ++m_counter;
    lCaption->setText(levelReviewCaption(m_counter, m_list.rowCount ? m_list.rowCount() : 0,
                                         m_list.column ? m_list.column(1) : QString()));
    if (m_list.value) {
        preselect(cbTerh, m_pregnancy, m_list.value(QStringLiteral("TERH_MAX")));
        preselect(cbSzopt, m_breastFeeding, m_list.value(QStringLiteral("SZOPT_MAX")));
    }
    // A status page stays as it is shown.
    if (!h.isEmpty())
        m_window->viewer()->showSpc(h);
}

void LevelReviewPanel::saveAndNext()
{
    // No choice, an index out of range or no saver counts as success with nothing saved. A failed
    // save shows the error and returns false.
    const auto save = [this](QComboBox *combo, const KeyValueList &codes, bool pregnancy) {
        const int i = combo->currentIndex();
        if (i < 0 || i >= codes.values.size() || !m_save)
            return true;
        QString error;
        if (m_save(m_ttt, pregnancy, codes.values.at(i), &error))
            return true;
        QMessageBox::critical(window(), window()->windowTitle(), error);
        return false;
    };
    // If the pregnancy save fails, the breast-feeding value is not saved and both choices stay for
    // another try.
    if (!save(cbTerh, m_pregnancy, true) || !save(cbSzopt, m_breastFeeding, false))
        return;
    // Choices are cleared before moving on, so the next product starts empty until preselect fills
    // it.
    cbTerh->setCurrentIndex(-1);
    cbSzopt->setCurrentIndex(-1);
    // At the end of the list, or without a moveNext callback, the panel stays on the current
    // product.
    if (!m_list.moveNext || !m_list.moveNext()) {
        QMessageBox::information(window(), window()->windowTitle(), tr("Nics több feldolgozandó termék."));
        return;
    }
    // Without a value callback the next review fetches an empty TTT.
    startLevelReview(m_list.value ? m_list.value(QStringLiteral("TTT_OEP")).trimmed() : QString());
}

// ---- shape and colour review ------------------------------------------------------------------

MorphReviewPanel::MorphReviewPanel(TfrmShowSPC *window, Database *db, const QStringList &ids, const QStringList &names,
                                   const ReviewLog &log)
    : QFrame(window), m_window(window), m_db(db), m_names(names), m_log(log)
{
    setObjectName(QStringLiteral("pnlMorphReview"));
    setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(this);
    lCaption = boldLabel(this);
    lCaption->setText(tr("Morfológiai jellemzők feldolgozása: "));
    v->addWidget(lCaption);
    auto *row = new QHBoxLayout;
    imgPrev = arrowButton(this, Qt::LeftArrow);
    cbIds = new QComboBox(this);
    cbIds->addItems(ids);
    // The id can only change through the arrows, start() and loadState().
    cbIds->setEnabled(false);
    cbShape = new QComboBox(this);
    setUpMorphCombo(cbShape, withUnknown(shapeItems()), shapePicture);
    cbColour = new QComboBox(this);
    setUpMorphCombo(cbColour, withUnknown(colourItems()), colourPicture, 33);
    imgNext = arrowButton(this, Qt::RightArrow);
    row->addWidget(imgPrev);
    row->addWidget(cbIds);
    row->addWidget(cbShape, 1);
    row->addWidget(cbColour, 1);
    row->addWidget(imgNext);
    v->addLayout(row);
    auto *row2 = new QHBoxLayout;
    pnlPacks = new QWidget(this);
    auto *packs = new QHBoxLayout(pnlPacks);
    packs->setContentsMargins(0, 0, 0, 0);
    cbPacks = new QComboBox(pnlPacks);
    btnPackSave = new QToolButton(pnlPacks);
    btnPackSave->setIcon(QIcon(programDir() + QStringLiteral("res/imgOk.png")));
    btnPackSave->setToolTip(tr("Ment"));
    packs->addWidget(cbPacks, 1);
    packs->addWidget(btnPackSave);
    // The pack row stays hidden until rebuildPackList finds at least two packs.
    pnlPacks->hide();
    btnSaveState = new QPushButton(tr("Állapot mentése"), this);
    btnLoadState = new QPushButton(tr("Állapot betöltése"), this);
    row2->addWidget(pnlPacks, 1);
    row2->addStretch();
    row2->addWidget(btnSaveState);
    row2->addWidget(btnLoadState);
    v->addLayout(row2);
    clearChoices();
    hide();
    addReviewPanel(window, this);

    // By default this asks a question with No preselected, and tests can replace it.
    confirmEmpty = [this] {
        return QMessageBox::question(this->window(), this->window()->windowTitle(),
                                     tr("Ennél a készítménynél nem töltötted ki sem a formáját sem a színét.") + QLatin1Char('\n')
                                         + tr("Biztosan továbblépsz a következő készítményre?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    message = [this](const QString &text) { QMessageBox::information(this->window(), this->window()->windowTitle(), text); };
    connect(imgNext, &QToolButton::clicked, this, &MorphReviewPanel::next);
    connect(imgPrev, &QToolButton::clicked, this, &MorphReviewPanel::previous);
    connect(btnPackSave, &QToolButton::clicked, this, &MorphReviewPanel::savePack);
    // "Text fájl|*.txt" becomes "Text fájl (*.txt", and each dialog appends the closing ')'.
    const QString filter = tr("Text fájl|*.txt").replace(QLatin1Char('|'), QStringLiteral(" ("));
    connect(btnSaveState, &QPushButton::clicked, this, [this, filter] {
        const QString f = QFileDialog::getSaveFileName(this->window(), QString(), QStringLiteral("LastAlkel.txt"), filter + u')');
        if (!f.isEmpty())
            saveState(f);
    });
    connect(btnLoadState, &QPushButton::clicked, this, [this, filter] {
        const QString f = QFileDialog::getOpenFileName(this->window(), QString(), QStringLiteral("LastAlkel.txt"), filter + u')');
        if (!f.isEmpty())
            loadState(f);
    });
}

void MorphReviewPanel::start(const QString &lastId, const QString &fallbackTtt)
{
    show();
    const int i = cbIds->findText(lastId);
    // The empty check stops an empty lastId from matching an empty item.
    if (i >= 0 && !lastId.isEmpty()) {
        cbIds->setCurrentIndex(i);
        lCaption->setText(morphReviewCaption(i, cbIds->count(), lastId, m_names.value(i)));
        showFormChapter(lastId);
        return;
    }
    // An empty id list leaves no selection, and then neither a caption nor a chapter is shown.
    cbIds->setCurrentIndex(cbIds->count() > 0 ? 0 : -1);
    if (cbIds->currentIndex() == 0)
        lCaption->setText(morphReviewCaption(0, cbIds->count(), cbIds->currentText(), m_names.value(0)));
    rebuildPackList();
    // The fallback TTT is shown whole, while the pack list was rebuilt just above for the first
    // id.
    if (!fallbackTtt.isEmpty())
        m_window->showSPC(fallbackTtt);
    else if (cbIds->currentIndex() == 0)
        // No pack of the drug list to start from: the first id's chapter.
        showFormChapter(cbIds->currentText());
}

// The pack list is rebuilt from the id selected in cbIds, not from the argument, so callers select
// the id first.
void MorphReviewPanel::showFormChapter(const QString &id)
{
    // The pack list follows the SPC shown.
    rebuildPackList();
    Query q(m_db);
    if (!q.open(QStringLiteral("select TTT_OEP from GY_GYOGYSZER where ALK_ID = ") + quotedStr(id))) {
        writeDiaryError(QStringLiteral("showFormChapter"), q.lastError());
        return;
    }
    // An id with no drug row shows nothing new, and the current page stays.
    if (q.eof())
        return;
    // The trimmed code is given a section suffix in the "TTT=section" form.
    m_window->showSPC(q.asString(QStringLiteral("TTT_OEP")).trimmed() + QStringLiteral("=3"));
}

void MorphReviewPanel::rebuildPackList()
{
    cbPacks->clear();
    Query q(m_db);
    // With no id selected the query is skipped. Fewer than two distinct packs hide the row.
    if (cbIds->currentIndex() < 0
        || !q.open(QStringLiteral("select distinct QMT_ID,GY_NEV,GY_KISZ from GY_GYOGYSZER where ALK_ID = ")
                   + quotedStr(cbIds->currentText()))
        || q.recordCount() < 2) {
        pnlPacks->hide();
        return;
    }
    for (; !q.eof(); q.next())
        cbPacks->addItem(q.asString(QStringLiteral("GY_NEV")) + QStringLiteral(" | ") + q.asString(QStringLiteral("GY_KISZ")),
                         q.asString(QStringLiteral("QMT_ID")));
    cbPacks->setCurrentIndex(0);
    pnlPacks->show();
}

bool MorphReviewPanel::choicesOk()
{
    // One chosen value is enough. With both empty the user is asked, and without a confirmEmpty
    // callback the step is refused.
    if (cbShape->currentIndex() >= 0 || cbColour->currentIndex() >= 0)
        return true;
    return confirmEmpty && confirmEmpty();
}

void MorphReviewPanel::clearChoices()
{
    cbShape->setCurrentIndex(-1);
    cbColour->setCurrentIndex(-1);
}

QString MorphReviewPanel::logText(const QString &keyName, const QString &key) const
{
    // Both index and text are logged. Index -1 means nothing was chosen, and 0 is the entry added
    // by withUnknown.
    return morphLogEntry(keyName, key, cbShape->currentIndex(), cbShape->currentText(), cbColour->currentIndex(),
                         cbColour->currentText());
}

void MorphReviewPanel::next()
{
    const int i = cbIds->currentIndex();
    if (i < 0)
        return;
    if (!choicesOk())
        return;
    const QString id = cbIds->currentText();
    // The current id is logged and remembered as the last processed before the panel moves, so
    // saveState and start() resume after it.
    m_log.append(QStringLiteral("morfologia"), logText(QStringLiteral("ALK_ID"), id));
    writeUserString(QString(settingkeys::LastAlkIdProc), id);
    // On the last id the panel only shows where the log folder is and stays on that id.
    if (i + 1 >= cbIds->count()) {
        message(tr("A FELDOLGOZÁS BEFEJEZŐDÖTT, NINCS TÖBB FELDOLGOZHATÓ ADAT.") + QLatin1Char('\n') + tr("Küldd el a ")
                + QLatin1Char('"') + QDir::toNativeSeparators(QDir::cleanPath(m_log.folder())) + QLatin1Char('"')
                + tr(" mappa tartalmát."));
        return;
    }
    cbIds->setCurrentIndex(i + 1);
    lCaption->setText(morphReviewCaption(i + 1, cbIds->count(), cbIds->currentText(), m_names.value(i + 1)));
    showFormChapter(cbIds->currentText());
    // Choices are cleared after the next chapter is shown, so each id starts with nothing chosen.
    clearChoices();
}

void MorphReviewPanel::previous()
{
    // Stepping back neither logs nor checks nor clears the choices.
    const int i = cbIds->currentIndex() - 1;
    if (i < 0) {
        message(tr("Ez a legelső sor, nem lehet ez elé lépni."));
        return;
    }
    cbIds->setCurrentIndex(i);
    lCaption->setText(morphReviewCaption(i, cbIds->count(), cbIds->currentText()));
    showFormChapter(cbIds->currentText());
}

void MorphReviewPanel::savePack()
{
    const int p = cbPacks->currentIndex();
    if (p < 0)
        return;
    if (!choicesOk())
        return;
    m_log.append(QStringLiteral("morfologia"), logText(QStringLiteral("QMT_ID"), cbPacks->itemData(p).toString()));
    clearChoices();
    // After the last pack the selection becomes -1. For example, with 3 packs at p=2 the next save
    // returns early until another pack is picked.
    cbPacks->setCurrentIndex(p + 1 < cbPacks->count() ? p + 1 : -1);
}

void MorphReviewPanel::saveState(const QString &fileName)
{
    QFile f(fileName);
    // The file holds only the trimmed last processed id, as UTF-8. If it cannot be opened, nothing
    // is written.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(readUserString(QString(settingkeys::LastAlkIdProc)).trimmed().toUtf8());
}

void MorphReviewPanel::loadState(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Only the first 4096 bytes are read, and line breaks are removed.
    QString text = QString::fromUtf8(f.read(4096));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // The id is stored even when it is not in the list, and in that case nothing shown changes.
    writeUserString(QString(settingkeys::LastAlkIdProc), text.trimmed());
    const int i = cbIds->findText(text);
    if (i < 0)
        return;
    cbIds->setCurrentIndex(i);
    lCaption->setText(morphReviewCaption(i, cbIds->count(), text));
    showFormChapter(text);
}

// ---- miscarriage review -----------------------------------------------------------------------

MiscarriageReviewPanel::MiscarriageReviewPanel(TfrmShowSPC *window, const ReviewLog &log)
    : QFrame(window), m_window(window), m_log(log)
{
    setObjectName(QStringLiteral("pnlMiscarriageReview"));
    setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(this);
    auto *caption = boldLabel(this);
    caption->setText(tr("Valóban vetélést okoz a készítmény: "));
    auto *row = new QHBoxLayout;
    btnPrev = new QPushButton(QStringLiteral("<"), this);
    btnNext = new QPushButton(QStringLiteral(">"), this);
    btnYes = new QPushButton(tr("Igen, vetélést okoz"), this);
    btnNo = new QPushButton(tr("NEM okoz vetélést"), this);
    btnUnknown = new QPushButton(tr("nem lehet eldönteni"), this);
    row->addWidget(caption);
    for (QPushButton *b : {btnPrev, btnNext, btnYes, btnNo, btnUnknown})
        row->addWidget(b);
    row->addStretch();
    v->addLayout(row);
    lKeywords = new QLabel(QStringLiteral("---"), this);
    v->addWidget(lKeywords);
    hide();
    addReviewPanel(window, this);
    // The arrows move by m_step, and each answer button logs its own label.
    connect(btnPrev, &QPushButton::clicked, this, [this] { step(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { step(1); });
    for (QPushButton *b : {btnYes, btnNo, btnUnknown})
        connect(b, &QPushButton::clicked, this, [this, b] { answer(b); });
    connect(window->viewer(), &SpcViewer::fetched, this, &MiscarriageReviewPanel::onFetched);
}

// Codes are trimmed and blank ones dropped. An empty list gives index -1, which shows the empty
// keyword label and fetches nothing.
void MiscarriageReviewPanel::startMiscarriageReview(const QStringList &codes)
{
    m_codes.clear();
    for (const QString &c : codes)
        if (!c.trimmed().isEmpty())
            m_codes << c.trimmed();
    m_index = m_codes.isEmpty() ? -1 : 0;
    m_step = 1;
    show();
    showCurrent();
}

void MiscarriageReviewPanel::step(int direction)
{
    const int index = stepWithin(m_index, direction * m_step, int(m_codes.size()));
    // If stepping yields the current index, nothing is fetched again.
    if (index == m_index)
        return;
    m_index = index;
    showCurrent();
}

void MiscarriageReviewPanel::answer(QPushButton *button)
{
    if (m_index < 0)
        return;
    // The log line is the window title that showCurrent set for this code, a tab, then the
    // button's label, and then the panel steps forward.
    m_log.append(QStringLiteral("veteles_validalas"), m_window->windowTitle() + QLatin1Char('\t') + button->text());
    step(1);
}

void MiscarriageReviewPanel::showCurrent()
{
    if (m_index < 0) {
        lKeywords->setText(miscarriageKeywordLabel({}));
        return;
    }
    const QString c = m_codes.at(m_index);
    // The title is set before the fetch, so an answer logs the caption of the code being shown.
    m_window->setWindowTitle(miscarriageCaption(c, m_index, int(m_codes.size())));
    m_waiting = true;
    m_window->viewer()->fetchFromWebService(c, QStringLiteral("all"));
}

void MiscarriageReviewPanel::onFetched(const QString &html)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    QStringList found;
    // Marking the page also fills found with the phrases it matched, and these feed the keyword
    // label.
    QString h = markMiscarriagePhrases(html, &found);
    h = addCharsetDeclaration(h);
    // The marked page is what the chapter buttons show from now on.
    m_window->viewer()->setDocumentBuffer(h);
    // An empty page is still stored as the buffer but is not shown.
    if (!h.isEmpty())
        m_window->viewer()->showSpc(h);
    show();
    lKeywords->setText(miscarriageKeywordLabel(found));
}

} // namespace tavrex
