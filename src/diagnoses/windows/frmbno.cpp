/*
 * Runs the diagnosis search window. Text typed in the search box is searched once a quiet period
 * has passed, and the results go into a grid whose document columns are drawn as icons. Buttons
 * and clicks on column titles run knowledge actions: protocols, articles, laboratory tests and
 * patient information are built through KnowledgePages, while drugs and laws go to the window's
 * hooks. Until the first results, a browser shows the start page with an advert banner, and a hint
 * and a note slide in to prompt typing. When a search finds nothing, suggestions that load on a
 * background thread are offered under the box.
 */
#include "diagnoses/windows/frmbno.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/pagetemplate.h"
#include "core/usagestats.h"
#include "diagnoses/windows/bnostartpage.h"
#include "shell/actionlist.h"
#include "shell/advertbanner.h"
#include "shell/advertrules.h"
#include "shell/browserview.h"
#include "shell/busycursor.h"
#include "shell/cellpainting.h"
#include "shell/gridmodel.h"
#include "shell/movecontrol.h"
#include "shell/qmtbuttons.h"
#include "shell/gridfit.h"
#include "shell/qmtgrid.h"
#include "shell/rowsource.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace tavrex {

namespace {

// The hint slides in over 3 s. The note waits 2 s, then moves 5 px every 50 ms. Cell tooltips stay
// up to 60 s.
constexpr int hintSlideMs = 3000;
constexpr int noteDelayMs = 2000;
constexpr int noteStepMs = 50;
constexpr int noteStep = 5;
constexpr int hintDisplayMs = 60000;

// The icon with its white background see-through, as the cells draw it.
QPixmap loadIcon(const QString &name)
{
    return QPixmap::fromImage(keyedImage(QImage(programDir() + QStringLiteral("res/") + name), Qt::white));
}

} // namespace

// Function-local statics shared by every window. When set, the ask hook answers the yes/no
// questions and the message hook takes the error and information texts instead of message boxes.
std::function<bool(const QString &)> &TfrmBno::askHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &TfrmBno::messageHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

TfrmBno::TfrmBno(Database *db, bool msdMode, const DocumentFolders &folders, QWidget *parent)
    : QWidget(parent)
    , qBno(db)
    , m_db(db)
    , m_msd(msdMode)
    , m_folders(folders)
{
    setObjectName(QStringLiteral("frmBno"));
    m_clock.start();
    // Stays false without a database or when the search-keys script fails. It is passed to every
    // search statement.
    m_narrowed = m_db && m_db->executeNative(bno::searchKeysScript());
    if (m_db && !m_narrowed)
        writeDiary(QStringLiteral("error.frmBno.searchKeys > ") + m_db->lastError());
    // The controls come first because buildGrid() sets up qmtBno, which buildControls() creates.
    buildControls();
    buildGrid();
    // The names and synonyms for the suggestions, off the window's thread.
    m_cancelSuggestions = std::make_shared<std::atomic<bool>>(false);
    // Without an open database with a path the future stays invalid, so suggestionsReady() is
    // always false.
    if (m_db && m_db->isOpen() && !m_db->path().isEmpty())
        m_pendingSuggestions = bno::Suggestions::loadInBackground(m_db->path(), m_cancelSuggestions);
}

TfrmBno::~TfrmBno()
{
    // Timers stop first so no tick runs during teardown. Setting the flag and then waiting lets
    // the background load end before the members it feeds are destroyed.
    stopTimers();
    m_cancelSuggestions->store(true);
    if (m_pendingSuggestions.valid())
        m_pendingSuggestions.wait();
}

void TfrmBno::buildControls()
{
    pnlBno = new QWidget(this);
    pnlBno->setObjectName(QStringLiteral("pnlBno"));
    pnlBno->setAutoFillBackground(true);
    QPalette white = pnlBno->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlBno->setPalette(white);
    auto *layout = new QVBoxLayout(pnlBno);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *pnlTop = new QWidget(pnlBno);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(40);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(10, 6, 10, 6);
    lSearch = new QLabel(tr("BNO kód vagy megnevezés  (szinonímákkal + szótöredékre) min. 3 karakter:"), pnlTop);
    lSearch->setObjectName(QStringLiteral("lSearch"));
    edSearch = new QLineEdit(pnlTop);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setFixedWidth(260);
    top->addWidget(lSearch);
    top->addWidget(edSearch);
    top->addStretch(1);
    layout->addWidget(pnlTop);
    lHint = new QLabel(tr("<-- Írja ide a keresett diagnózis nevét"), pnlTop);
    lHint->setObjectName(QStringLiteral("lHint"));
    lHint->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold;"));
    lHint->adjustSize();
    lHint->hide();
    // The bar's resizes reach eventFilter, which places the hint again.
    pnlTop->installEventFilter(this);

    actions = new ActionList(this);
    const std::pair<const char *, bno::Action> buttons[] = {{"actShowMML", bno::Action::Protocols},
                                                            {"actBnoLaw", bno::Action::Laws},
                                                            {"actDrugsBno", bno::Action::Drugs},
                                                            {"actBnoLabor", bno::Action::Laboratory}};
    for (const auto &[name, action] : buttons) {
        actions->createAction(QString::fromLatin1(name));
        // The action is captured by value, so each button keeps its own action after the loop.
        actions->setHandler(QString::fromLatin1(name), [this, a = action] { runAction(a); });
    }
    btnsBno = TqmtButtons::createHoverBar(actions, pnlBno);
    btnsBno->setObjectName(QStringLiteral("btnsBno"));
    btnsBno->setLines(bno::buttonLines(m_msd));
    btnsBno->build(0);
    // The first tab stays disabled, and the bar hidden, until showResults() enables and shows it.
    btnsBno->setTabEnabled(0, false, true);
    btnsBno->hide();
    layout->addWidget(btnsBno);

    qmtBno = new TqmtGrid(pnlBno, this);
    qmtBno->setObjectName(QStringLiteral("qmtBno"));
    qmtBno->hide();
    // Text values read whole in the grid's font; document columns show pictures.
    keepColumnsFitted(
        qmtBno,
        [this](const QModelIndex &index) {
            // Columns past the known kinds and document columns ask for no width. Only text
            // columns are measured.
            if (index.column() >= m_columnKinds.size() || m_columnKinds.at(index.column()) != bno::Document::None)
                return 0;
            return plainTextNeed(qmtBno, index);
        },
        480, this);
    layout->addWidget(qmtBno, 1);

    pnlStart = new QWidget(pnlBno);
    pnlStart->setObjectName(QStringLiteral("pnlStart"));
    {
        auto *v = new QVBoxLayout(pnlStart);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        wbBno = new BrowserView(pnlStart);
        wbBno->setObjectName(QStringLiteral("wbBno"));
        v->addWidget(wbBno, 1);
        banner = AdvertBanner::createWindowBanner(pnlStart, this);
        banner->setDatabase(m_db);
        // Links of the start page open outside and are reported as advert clicks.
        wbBno->openStartPageLinksOutside();
        wbBno->installEventFilter(this);
    }
    layout->addWidget(pnlStart, 1);

    pnlNote = new QWidget(pnlBno);
    pnlNote->setObjectName(QStringLiteral("pnlNote"));
    pnlNote->setAutoFillBackground(true);
    QPalette cream = pnlNote->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));
    pnlNote->setPalette(cream);
    pnlNote->setStyleSheet(QStringLiteral("#pnlNote { border: 1px solid #C8B88A; }"));
    {
        auto *h = new QHBoxLayout(pnlNote);
        h->setContentsMargins(10, 6, 6, 6);
        auto *text = new QLabel(tr("Kérjük, hogy a keresőmezőbe írja be a kérdéses BNO kódot vagy diagnózis nevét, "
                                   "hogy a szürke funkciógombok is aktívvá váljanak!"),
                                pnlNote);
        text->setWordWrap(true);
        imgNoteClose = new QToolButton(pnlNote);
        imgNoteClose->setObjectName(QStringLiteral("imgNoteClose"));
        imgNoteClose->setText(QStringLiteral("×"));
        imgNoteClose->setAutoRaise(true);
        h->addWidget(text, 1);
        h->addWidget(imgNoteClose, 0, Qt::AlignTop);
    }
    // A first size only. onNoteTick() sets the width and height it is shown with.
    pnlNote->resize(420, 60);
    pnlNote->hide();

    // "Erre gondolt?" under the search field when a text found nothing.
    pnlSuggest = new QFrame(pnlBno);
    pnlSuggest->setObjectName(QStringLiteral("pnlSuggest"));
    pnlSuggest->setFrameShape(QFrame::Box);
    pnlSuggest->setAutoFillBackground(true);
    {
        auto *v = new QVBoxLayout(pnlSuggest);
        v->setContentsMargins(6, 4, 6, 4);
        lSuggest = new QLabel(pnlSuggest);
        lSuggest->setObjectName(QStringLiteral("lSuggest"));
        lSuggest->setTextFormat(Qt::RichText);
        v->addWidget(lSuggest);
    }
    pnlSuggest->hide();
    // Each suggestion link carries its index in m_offered as its target. A non-numeric target is
    // ignored.
    connect(lSuggest, &QLabel::linkActivated, this, [this](const QString &link) {
        bool ok = false;
        const int index = link.toInt(&ok);
        if (ok)
            acceptSuggestion(index);
    });

    tmrSearch = new QTimer(this);
    // Repeats at quietTickMs. onSearchTick() decides when to stop it.
    tmrSearch->setInterval(bno::quietTickMs);
    tmrStartPage = new QTimer(this);
    tmrStartPage->setSingleShot(true);
    // Each browser resize restarts this one-shot, so the start page is rewritten once, at the new
    // height, after resizing has paused for a second.
    tmrStartPage->setInterval(1000);
    tmrNote = new QTimer(this);

    connect(edSearch, &QLineEdit::textChanged, this, &TfrmBno::onTextChanged);
    connect(tmrSearch, &QTimer::timeout, this, &TfrmBno::onSearchTick);
    connect(tmrStartPage, &QTimer::timeout, this, [this] {
        if (!pnlStart->isHidden())
            showStartPage();
    });
    connect(tmrNote, &QTimer::timeout, this, &TfrmBno::onNoteTick);
    connect(imgNoteClose, &QToolButton::clicked, this, [this] {
        // The mark keeps onNoteTick() from showing the note again until pageShown() clears it.
        m_noteClosed = true;
        tmrNote->stop();
        pnlNote->hide();
    });
}

void TfrmBno::buildGrid()
{
    qmtBno->setFormat(bno::gridFormat(m_msd));
    qmtBno->setEditTriggers(QAbstractItemView::NoEditTriggers);
    qmtBno->setCellPainter([this](QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index,
                                  const TqmtColumn &) { paintCell(p, option, index); },
                           TqmtGrid::CellPainting::Whole);
    // m_columnKinds gets one entry per grid column in order, so a column index is also its kind
    // index for paintCell() and the width function.
    for (const TqmtColumn &c : qmtBno->gridColumns()) {
        const bno::Document kind = bno::documentOfField(c.fieldName);
        m_columnKinds.append(kind);
        if (kind != bno::Document::None)
            m_icons.insert(int(kind), loadIcon(bno::documentIcon(kind)));
    }
    // -2 marks the GYAKORI column as not looked up. After each model reset, paintCell() looks it
    // up again in the new source.
    connect(qmtBno->gridModel(), &QAbstractItemModel::modelReset, this, [this] { m_gyakoriColumn = -2; });
    qmtBno->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    // Header tooltips, cell clicks and tooltips, and the copy key each come through eventFilter().
    qmtBno->horizontalHeader()->viewport()->installEventFilter(this);
    qmtBno->viewport()->installEventFilter(this);
    qmtBno->installEventFilter(this);
    connect(qmtBno, &TqmtGrid::currentRowChanged, this, &TfrmBno::onRowChanged);
}

// ---- search -----------------------------------------------------------------------------------

void TfrmBno::onTextChanged()
{
    // Each change restarts the quiet period from now. The search runs only when the timer finds it
    // has passed.
    m_quiet.noteChange(m_clock.elapsed());
    tmrSearch->start();
    hideSuggestions();
    // The note goes away once there is text. hideSuggestions() runs on every change.
    if (!edSearch->text().trimmed().isEmpty())
        pnlNote->hide();
}

void TfrmBno::onSearchTick()
{
    // Nothing pending means no change since the last search, so the timer has no more work.
    if (!m_quiet.pending()) {
        tmrSearch->stop();
        return;
    }
    if (m_quiet.tick(m_clock.elapsed())) {
        tmrSearch->stop();
        AktualisKereses();
    }
}

// The order matters: the start panel is hidden before the grid takes the query, and the first row
// is selected only when there are rows. onRowChanged() is called directly rather than left to
// currentRowChanged.
void TfrmBno::showResults()
{
    btnsBno->show();
    pnlStart->hide();
    pnlNote->hide();
    qmtBno->setQuery(&qBno);
    qmtBno->show();
    btnsBno->setTabEnabled(0, true, true);
    if (qBno.recordCount() > 0)
        qmtBno->selectRow(0);
    onRowChanged();
}

bool TfrmBno::AktualisKereses()
{
    const QString text = edSearch->text().trimmed();
    // An empty statement means there is nothing to search. The grid and its results are then left
    // as they were.
    const QString sql = bno::searchStatement(text, m_narrowed);
    if (sql.isEmpty())
        return false;
    // The statement runs into its own query, so a failure keeps the previous results. qBno is
    // replaced only on success.
    Query next(m_db);
    if (!next.open(sql)) {
        writeDiary(QStringLiteral("error.frmBno.AktualisKereses > ") + next.lastError());
        return false;
    }
    qBno = std::move(next);
    showResults();
    recordBnoSearch(text);
    offerSuggestions(text);
    return true;
}

bool TfrmBno::suggestionsReady()
{
    // Polls without blocking. get() empties the future, so later calls go by m_suggestions alone.
    if (m_pendingSuggestions.valid() && m_pendingSuggestions.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        m_suggestions = m_pendingSuggestions.get();
    return m_suggestions && m_suggestions->isLoaded();
}

bool TfrmBno::waitForSuggestions()
{
    // Blocks until the background load ends, then takes its result as suggestionsReady() does.
    if (m_pendingSuggestions.valid())
        m_pendingSuggestions.wait();
    return suggestionsReady();
}

void TfrmBno::offerSuggestions(const QString &text)
{
    m_offered.clear();
    // Suggestions are offered only for a search with no rows, and only once they have loaded.
    if (qBno.recordCount() > 0 || !suggestionsReady()) {
        hideSuggestions();
        return;
    }
    m_offered = m_suggestions->find(text);
    if (m_offered.isEmpty()) {
        hideSuggestions();
        return;
    }
    QString links = QStringLiteral("<b>") + tr("Erre gondolt?") + QStringLiteral("</b>");
    // Each link's target is its index. For example, the second suggestion links to "1", which
    // acceptSuggestion() receives. Codes and texts are escaped.
    for (int i = 0; i < m_offered.size(); ++i)
        links += QStringLiteral("<br>&nbsp;&nbsp;") + m_offered[i].code.toHtmlEscaped()
                 + QStringLiteral("&nbsp;&nbsp;<a href=\"") + QString::number(i) + QStringLiteral("\">")
                 + m_offered[i].text.toHtmlEscaped() + QStringLiteral("</a>");
    lSuggest->setText(links);
    pnlSuggest->adjustSize();
    // Placed 2 px under the search box, in pnlBno's coordinates.
    pnlSuggest->move(edSearch->mapTo(pnlBno, QPoint(0, edSearch->height() + 2)));
    pnlSuggest->show();
    pnlSuggest->raise();
}

void TfrmBno::hideSuggestions()
{
    pnlSuggest->hide();
}

void TfrmBno::acceptSuggestion(int index)
{
    // Guards against an index from an earlier list or an out-of-range number.
    if (index < 0 || index >= m_offered.size())
        return;
    const QString text = m_offered[index].text;
    hideSuggestions();
    {
        // Searched now, not after the quiet period.
        const QSignalBlocker block(edSearch);
        // The blocker keeps textChanged from starting a new quiet period for the text set here.
        edSearch->setText(text);
    }
    // A fresh quiet period and a stopped timer keep a pending tick from searching again.
    m_quiet = bno::QuietPeriod();
    tmrSearch->stop();
    AktualisKereses();
}

// Uses the same swap-on-success as AktualisKereses(). The drug search is neither recorded nor
// given suggestions.
bool TfrmBno::getBnoByDrug(const QString &atc, const QString &ttt)
{
    Query next(m_db);
    if (!next.open(bno::drugStatement(atc, ttt))) {
        writeDiary(QStringLiteral("error.frmBno.getBnoByDrug > ") + next.lastError());
        return false;
    }
    qBno = std::move(next);
    hideSuggestions();
    showResults();
    return true;
}

void TfrmBno::prefetch()
{
    // The result is thrown away, and a failure is not reported.
    Query all(m_db);
    all.open(bno::prefetchStatement());
}

// ---- the selected diagnosis and its knowledge ----------------------------------------------------

bool TfrmBno::selectedDiagnosis(DiagnosisRow *row, bool showError)
{
    // The row counts only if it lies inside the open query's records. Otherwise there is nothing
    // selected.
    const int r = qmtBno->isVisible() || qBno.isOpen() ? qmtBno->currentRow() : -1;
    if (!qBno.isOpen() || r < 0 || r >= qBno.recordCount()) {
        if (showError) {
            if (messageHook())
                messageHook()(tr("Nincs BNO diagnózis kiválasztva!"));
            else
                QMessageBox::critical(window(), QString(), tr("Nincs BNO diagnózis kiválasztva!"));
        }
        return false;
    }
    const auto field = [this, r](const char *name) {
        const int i = qBno.fieldIndex(QString::fromLatin1(name));
        // A field missing from the query gives an empty value instead of failing.
        return i < 0 ? QString() : qBno.value(r, i).toString();
    };
    *row = {field("BNO_KOD"),     field("BNO_NEV"),     field("hasSzakmaiProt"), field("hasFinProt"),
            field("hasJogSzabaly"), field("hasGpUpdate"), field("hasMsdArticle")};
    return true;
}

void TfrmBno::showNoDiagnosisInformation()
{
    if (messageHook())
        messageHook()(tr("Nincs kiválasztott BNO diagnózis."));
    else
        QMessageBox::information(window(), QString(), tr("Nincs kiválasztott BNO diagnózis."));
}

void TfrmBno::runAction(bno::Action action)
{
    if (action == bno::Action::None)
        return;
    // Use is counted before the selection is checked, so clicks without a diagnosis count too.
    countFeatureUse(bno::featureName(action));
    DiagnosisRow row;
    // The protocols tell of a missing diagnosis with an information.
    const bool protocols = action == bno::Action::Protocols;
    if (!selectedDiagnosis(&row, !protocols)) {
        if (protocols)
            showNoDiagnosisInformation();
        return;
    }
    showKnowledge(action, row);
}

void TfrmBno::showKnowledge(bno::Action action, const DiagnosisRow &row)
{
    const KnowledgeView view = knowledgeView(action);
    // Answered by the ask hook when set. Otherwise a Yes/No box is shown, with the '\r' breaks
    // turned into '\n'.
    const auto ask = [&view] {
        if (askHook())
            return askHook()(view.question);
        return QMessageBox::question(nullptr, QString(), QString(view.question).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                                     QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    if (action == bno::Action::Drugs) {
        // An exception from the drugs hook is written to the diary and goes no further.
        try {
            if (m_hooks.showDrugs)
                m_hooks.showDrugs(row.code, row.name);
        } catch (const std::exception &e) {
            writeDiary(QStringLiteral("actDrugsBnoExecute > ") + QString::fromUtf8(e.what()));
        }
        return;
    }
    if (action == bno::Action::Laws) {
        if (!m_hooks.showLaws)
            return;
        // A non-blank mark shows the diagnosis's laws. Without one, and on a yes, all laws are
        // shown with "*" and an empty code.
        if (!row.hasJogSzabaly.trimmed().isEmpty())
            m_hooks.showLaws(tr("A \"%1\" diagnózisra vonatkozó jogszabályok").arg(row.name), row.code);
        else if (ask())
            m_hooks.showLaws(QStringLiteral("*"), QString());
        return;
    }
    KnowledgePages::Outcome outcome;
    {
        // The busy cursor and the builder end with this block, so the cursor is back before any
        // question.
        BusyCursor busy;
        KnowledgePages pages = this->pages();
        switch (action) {
        case bno::Action::Protocols:
            outcome = pages.protocolsPage(row);
            break;
        case bno::Action::Articles:
            outcome = pages.articlesPage(row);
            break;
        case bno::Action::Laboratory:
            outcome = pages.laborPage(row.code);
            break;
        case bno::Action::PatientInfo:
            outcome = pages.chaptersPage(row);
            break;
        default:
            return;
        }
    }
    // Failed shows nothing, since the builder has already written to the diary. Nothing of the
    // kind offers the index instead.
    if (outcome.kind == KnowledgePages::Outcome::NothingOfKind) {
        if (ask())
            showIndex(action);
    } else if (outcome.kind == KnowledgePages::Outcome::Page && m_hooks.showPage) {
        m_hooks.showPage(outcome.page, view.caption, knowledgePageWidth, view.buttonLine);
    }
}

void TfrmBno::showIndex(bno::Action action)
{
    QString page;
    {
        BusyCursor busy;
        KnowledgePages pages = this->pages();
        switch (action) {
        case bno::Action::Protocols:
            page = pages.protocolIndex();
            break;
        case bno::Action::Articles:
            page = pages.articleIndex();
            break;
        case bno::Action::Laboratory:
            page = pages.laborIndex();
            break;
        case bno::Action::PatientInfo:
            page = pages.chapterIndex();
            break;
        default:
            return;
        }
    }
    // An empty page means a statement failed, and nothing is shown.
    if (!page.isEmpty() && m_hooks.showPage)
        m_hooks.showPage(page, knowledgeView(action).indexCaption, knowledgeIndexWidth, QString());
}

void TfrmBno::copyCurrentRow()
{
    DiagnosisRow row;
    // Copies silently: without a selection the clipboard is left unchanged.
    if (selectedDiagnosis(&row, false))
        QGuiApplication::clipboard()->setText(bno::copyText(row.code, row.name));
}

// ---- grid drawing, hints and clicks --------------------------------------------------------------

void TfrmBno::paintCell(QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    GridModel *model = qmtBno->gridModel();
    const RowSource *source = model->source();
    if (!source || index.column() >= m_columnKinds.size())
        return;
    // The GYAKORI column is found once per model and used for every cell's row colour.
    if (m_gyakoriColumn == -2)
        m_gyakoriColumn = source->columnIndex(QStringLiteral("GYAKORI"));
    const QColor colour = bno::rowColour(source->value(index.row(), m_gyakoriColumn).toString());
    const bool selected = option.state & QStyle::State_Selected;
    const bno::Document kind = m_columnKinds.at(index.column());
    const QString value = model->data(index, Qt::DisplayRole).toString();
    if (kind == bno::Document::None) {
        // Text cells draw a cached layout of the value in the grid's font. An empty value draws no
        // text.
        paintPreparedCell(p, option.rect, colour, false, QPixmap(), value.isEmpty() ? nullptr : &m_texts.text(value, false, qmtBno->font()),
                          selected);
        return;
    }
    // A static empty pixmap, so the reference passed on is valid when there is no icon.
    static const QPixmap none;
    // An icon is drawn only when the cell has a non-blank value and its kind's icon was loaded.
    const auto icon = value.trimmed().isEmpty() ? m_icons.constEnd() : m_icons.constFind(int(kind));
    paintPreparedCell(p, option.rect, colour, true, icon == m_icons.constEnd() ? none : *icon, nullptr, selected);
}

QString TfrmBno::hintAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= qmtBno->gridColumns().size())
        return {};
    const QString field = qmtBno->gridColumns().at(index.column()).fieldName;
    // The hint depends on the column's field and the cell's text.
    return bno::cellHint(field, index.data(Qt::DisplayRole).toString());
}

QString TfrmBno::headerHintAt(int column) const
{
    if (column < 0 || column >= qmtBno->gridColumns().size())
        return {};
    return bno::titleHint(qmtBno->gridColumns().at(column).caption);
}

void TfrmBno::onRowChanged()
{
    // Only with an advert hook and open results. The diagnosis code of the current row selects the
    // adverts.
    if (!m_hooks.selectAdverts || !qBno.isOpen())
        return;
    const int r = qmtBno->currentRow();
    if (r >= 0)
        m_hooks.selectAdverts(AdvertBno, qmtBno->fieldValue(r, QStringLiteral("BNO_KOD")).toString());
}

bool TfrmBno::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the browser handle its resize as well. The one-shot only delays
    // rewriting the start page.
    if (watched == wbBno && event->type() == QEvent::Resize) {
        tmrStartPage->start();
        return false;
    }
    if (watched == lHint->parentWidget() && event->type() == QEvent::Resize) {
        placeHint();
        return false;
    }
    if (watched == qmtBno && event->type() == QEvent::KeyPress) {
        // The copy key copies code and name through copyCurrentRow() and is kept from the grid.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            copyCurrentRow();
            return true;
        }
        return false;
    }
    if (watched == qmtBno->horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = headerHintAt(qmtBno->horizontalHeader()->logicalIndexAt(help->pos()));
        // Titles without a hint of their own show their whole caption.
        if (hint.isEmpty())
            return false;
        QToolTip::showText(help->globalPos(), hint, qmtBno->horizontalHeader());
        return true;
    }
    if (watched == qmtBno->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The press column is stored, so the release acts on the column the press began in,
            // even after a drag.
            m_mouseColumn = qmtBno->columnAt(static_cast<QMouseEvent *>(event)->position().toPoint().x());
            break;
        case QEvent::MouseButtonRelease: {
            const int column = m_mouseColumn;
            if (column >= 0 && column < qmtBno->gridColumns().size()) {
                const bno::Action action = bno::actionOfTitle(qmtBno->gridColumns().at(column).caption);
                // After the release has reached the grid (the current row moves first).
                if (action != bno::Action::None)
                    QTimer::singleShot(0, this, [this, action] { runAction(action); });
            }
            break;
        }
        case QEvent::ToolTip: {
            auto *help = static_cast<QHelpEvent *>(event);
            const QModelIndex index = qmtBno->indexAt(help->pos());
            const QString hint = hintAt(index);
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, qmtBno->viewport(), qmtBno->visualRect(index),
                                   hintDisplayMs);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- start page, hint and note ----------------------------------------------------------------

void TfrmBno::showStartPage()
{
    // The browser's height fits the page. Adverts load even when no page could be written.
    const QString page = writeBnoStartPage(wbBno->height());
    banner->loadWindowAdverts();
    if (!page.isEmpty())
        wbBno->navigate(page);
}

int TfrmBno::hintTarget() const
{
    // The row is laid out first: before the window is shown the box still
    // stands at its default place, over the label.
    if (QLayout *row = edSearch->parentWidget()->layout())
        row->activate();
    // 8 px right of the box. For example, a box ending at x 400 gives 409.
    return edSearch->geometry().right() + 1 + 8;
}

void TfrmBno::placeHint()
{
    // Not before the first slide, and not while a slide moves the label.
    if (!m_hintShown || m_hintSlide)
        return;
    QWidget *bar = lHint->parentWidget();
    const int target = hintTarget();
    lHint->move(target, (bar->height() - lHint->height()) / 2);
    // Where the row has no room for the whole hint beside the box it stays
    // hidden rather than be cut or cover a control.
    lHint->setVisible(target + lHint->width() <= bar->width());
}

void TfrmBno::slideStartHint()
{
    QWidget *bar = lHint->parentWidget();
    const int target = hintTarget();
    m_hintShown = true;
    // Starts just past the bar's right edge and slides left to the target over hintSlideMs.
    lHint->move(bar->width() + 1, (bar->height() - lHint->height()) / 2);
    lHint->show();
    lHint->raise();
    // deleteLater, not delete, since the old slide may still be running code.
    if (m_hintSlide)
        m_hintSlide->deleteLater();
    m_hintSlide = new TmoveControl(lHint, TmoveControl::Left, bar->width() + 1, target,
                                   QDateTime::currentDateTime().addMSecs(hintSlideMs));
    connect(m_hintSlide, &TmoveControl::finished, this, [this] {
        m_hintSlide = nullptr;
        // After the slide the label is placed again, so a bar resized meanwhile is taken into
        // account.
        placeHint();
    });
}

bool TfrmBno::pageShown()
{
    // Every showing arms the note again, also after its close mark.
    m_noteShownOnce = false;
    m_noteClosed = false;
    tmrNote->setInterval(noteDelayMs);
    tmrNote->start();
    if (!qBno.isOpen()) {
        banner->loadWindowAdverts();
        return false;
    }
    const int r = qmtBno->currentRow();
    if (r < 0 || !m_hooks.selectAdverts)
        return false;
    // Returns what the advert hook returns. Without results, a row or a hook the answer is false,
    // and without results the banner loads the window's adverts.
    return m_hooks.selectAdverts(AdvertBno, qmtBno->fieldValue(r, QStringLiteral("BNO_KOD")).toString());
}

void TfrmBno::onNoteTick()
{
    // The note is withdrawn once closed, once text is typed, once results replace the start page,
    // or while the window is not visible.
    if (m_noteClosed || !edSearch->text().trimmed().isEmpty() || pnlStart->isHidden() || !pnlBno->isVisible()) {
        pnlNote->hide();
        tmrNote->stop();
        return;
    }
    const int bottom = edSearch->mapTo(pnlBno, QPoint(0, edSearch->height())).y();
    if (!m_noteShownOnce) {
        m_noteShownOnce = true;
        pnlNote->resize(qMin(460, pnlBno->width() - 20), pnlNote->sizeHint().height());
        // The first tick, after noteDelayMs, puts the note at the right, 100 px below the start
        // panel's top and at most 460 px wide. Later ticks come every noteStepMs.
        pnlNote->move(pnlBno->width() - pnlNote->width() - 20, pnlStart->geometry().top() + 100);
        pnlNote->show();
        pnlNote->raise();
        tmrNote->setInterval(noteStepMs);
        return;
    }
    if (pnlNote->y() > bottom)
        pnlNote->move(pnlNote->x(), qMax(bottom, pnlNote->y() - noteStep));
    else
        tmrNote->stop();
}

void TfrmBno::stopTimers()
{
    tmrSearch->stop();
    tmrStartPage->stop();
    tmrNote->stop();
    // The banner is checked before being stopped.
    if (banner)
        banner->stop();
}

} // namespace tavrex
