/*
 * Shows a course list for the current stamp in a grid, under a header with a portal link, a line
 * of the doctor's exams and a filter bar. The bar's two combos and text field are positioned over
 * their grid columns by placeFilterControls, which runs on column resizes, scrolling and widget
 * resize, move or show. ShowDorezExecute reads the stamp through m_stampSource, detaches and
 * closes the previous query, and refills the filter lists only for Sender::Action. It then opens
 * the statement built by dorezStatement and binds qDorez to the grid. Combo choices rerun it at
 * once, while typed title text reruns it through the one-second tmrCim.
 */
#include "services/windows/frmdorez.h"

#include "core/appdirs.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "services/dorezquery.h"
#include "shell/cellpainting.h"
#include "shell/featuredock.h"
#include "shell/maplistcombobox.h"
#include "shell/gridfit.h"
#include "shell/qmtgrid.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrex {

namespace {

const QColor gridBody(0xE0, 0xFF, 0xE0);
const QColor gridAlternate(0xC0, 0xFF, 0xC0);
const QColor titleColour(0x00, 0x6E, 0x00);
constexpr int titleHeight = 24;
constexpr int filterHeight = 26;

// The grid columns the filter controls stand over.
constexpr int qualificationColumn = 1;
constexpr int universityColumn = 2;
constexpr int titleColumn = 4;

// The width units are whatever TqmtGrid's format expects.
struct DorezColumn {
    const char *field;
    int width;
};
// Array order is grid column order. The three filter column constants index into it (1, 2, 4), so
// reordering entries means updating them.
constexpr DorezColumn dorezColumns[] = {
    {"Naptári félév", 10}, {"Szakképesítés", 25}, {"Egyetem", 10}, {"Szervező", 10}, {"Főcím", 50},
    {"Kódszám", 15},       {"Nap/Óra", 6},        {"Vizsga", 5},   {"Kezdete", 8},  {"Pont", 3},
};

} // namespace

QString dorezGridFormat()
{
    // Each line is tab-separated: the field name, its width, the field name again, then the fixed
    // "F\t0\t0". For example, the last entry gives "Pont\t3\tPont\tF\t0\t0".
    QStringList lines;
    for (const DorezColumn &c : dorezColumns) {
        const QString field = QString::fromUtf8(c.field);
        lines << field + QLatin1Char('\t') + QString::number(c.width) + QLatin1Char('\t') + field
                     + QStringLiteral("\tF\t0\t0");
    }
    return lines.join(QLatin1Char('\n'));
}

QString TfrmDorez::portalDomain()
{
    return QStringLiteral("www.dorez.hu");
}

QUrl TfrmDorez::portalAddress()
{
    // The link target is built from portalDomain, so changing the domain changes both the shown
    // text and the opened address.
    return QUrl(QStringLiteral("https://") + portalDomain() + QLatin1Char('/'));
}

TfrmDorez::TfrmDorez(Database *db, QWidget *parent)
    : QWidget(parent)
    , qDorez(db)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmDorez"));
    setWindowTitle(tr("Dorez"));
    // This is the default way a link is opened; it can be swapped for another callable.
    m_openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // pnlDorez must exist before buildHeader, and pnlFilter before buildGrid, because buildGrid
    // installs its event filter on pnlFilter.
    pnlDorez = createWhitePanel(this, QStringLiteral("pnlDorez"));
    auto *layout = new QVBoxLayout(pnlDorez);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(buildHeader());

    // The specialist exams of the doctor.
    auto *exams = new QHBoxLayout;
    auto *caption = new QLabel(tr("Az OEP az alábbi szakvizsgákat tartja nyilván Önről: "), pnlDorez);
    // The label keeps this text until fillFilterLists replaces it.
    lblVizsgak = new QLabel(dorezNoStampText(), pnlDorez);
    lblVizsgak->setObjectName(QStringLiteral("lblVizsgak"));
    lblVizsgak->setWordWrap(true);
    lblVizsgak->setStyleSheet(QStringLiteral("font-weight: bold; color: #006e00;"));
    exams->addWidget(caption, 0, Qt::AlignTop);
    exams->addWidget(lblVizsgak, 1);
    layout->addLayout(exams);

    // The filter bar: its controls stand over their grid columns.
    pnlFilter = new QWidget(pnlDorez);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    pnlFilter->setFixedHeight(filterHeight);
    auto *filterLabel = new QLabel(tr("Szűrés"), pnlFilter);
    filterLabel->setObjectName(QStringLiteral("lblSzures"));
    filterLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #006e00;"));
    // Only the caption has a fixed place; the three controls are set by placeFilterControls.
    filterLabel->move(2, 4);
    cbSzak = new TDBMaplistCombobox(pnlFilter);
    cbSzak->setObjectName(QStringLiteral("cbSzak"));
    cbEgyetem = new TDBMaplistCombobox(pnlFilter);
    cbEgyetem->setObjectName(QStringLiteral("cbEgyetem"));
    edCim = new QLineEdit(pnlFilter);
    edCim->setObjectName(QStringLiteral("edCim"));
    edCim->setPlaceholderText(tr("Főcím szavai"));
    layout->addWidget(pnlFilter);

    buildGrid();
    layout->addWidget(dorezGrid, 1);

    // Every textEdited restarts the single-shot timer. The query therefore runs once, one second
    // after the last keystroke. Programmatic setText emits no textEdited and starts nothing.
    tmrCim = new QTimer(this);
    tmrCim->setObjectName(QStringLiteral("tmrCim"));
    tmrCim->setSingleShot(true);
    tmrCim->setInterval(1000);
    connect(tmrCim, &QTimer::timeout, this, [this] {
        tmrCim->stop();
        // Sender::None keeps both filter lists and their selections.
        ShowDorezExecute(Sender::None);
    });
    connect(edCim, &QLineEdit::textEdited, tmrCim, qOverload<>(&QTimer::start));
    // activated fires only on a user's choice, so the refill in fillFilterLists never triggers a
    // query.
    connect(cbSzak, &QComboBox::activated, this, [this] { ShowDorezExecute(Sender::QualificationCombo); });
    connect(cbEgyetem, &QComboBox::activated, this, [this] { ShowDorezExecute(Sender::UniversityCombo); });
}

TfrmDorez::~TfrmDorez() = default;

QWidget *TfrmDorez::buildHeader()
{
    auto *header = new QWidget(pnlDorez);
    header->setObjectName(QStringLiteral("pnlDorezHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("imgDorezLogo"));
    const QPixmap picture(programDir() + QStringLiteral("res/active_dorez.png"));
    // A missing picture leaves the logo label empty rather than failing.
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(40, Qt::SmoothTransformation));
    auto *before = new QLabel(tr("A képzésekre az"), header);
    lblDomain = new QLabel(header);
    lblDomain->setObjectName(QStringLiteral("lblDomain"));
    // The href is fully encoded and the visible domain is HTML-escaped, so neither can break the
    // markup.
    lblDomain->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(portalAddress().toString(QUrl::FullyEncoded), portalDomain().toHtmlEscaped()));
    lblDomain->setTextFormat(Qt::RichText);
    lblDomain->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblDomain->setCursor(Qt::PointingHandCursor);
    // The link's own text is ignored, and portalAddress is opened through the replaceable hook.
    connect(lblDomain, &QLabel::linkActivated, this, [this] {
        if (m_openUrl)
            m_openUrl(portalAddress());
    });
    auto *after = new QLabel(tr("weboldalán keresztül tud jelentkezni"), header);
    for (QLabel *l : {before, lblDomain, after})
        l->setStyleSheet(QStringLiteral("font-size: 12pt;"));
    row->addWidget(logo);
    row->addWidget(before);
    row->addWidget(lblDomain);
    row->addWidget(after);
    row->addStretch(1);
    return header;
}

void TfrmDorez::buildGrid()
{
    dorezGrid = new TqmtGrid(pnlDorez, this);
    dorezGrid->setObjectName(QStringLiteral("dorezGrid"));
    dorezGrid->setFormat(dorezGridFormat());
    dorezGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dorezGrid->setAlternatingRowColors(true);
    QPalette body = dorezGrid->palette();
    body.setColor(QPalette::Base, gridBody);
    body.setColor(QPalette::AlternateBase, gridAlternate);
    dorezGrid->setPalette(body);

    QHeaderView *titles = dorezGrid->horizontalHeader();
    QPalette title = titles->palette();
    title.setColor(QPalette::Button, titleColour);
    title.setColor(QPalette::ButtonText, Qt::white);
    title.setColor(QPalette::Light, titleColour.lighter(140));
    title.setColor(QPalette::Dark, titleColour.darker(160));
    titles->setPalette(title);
    titles->setFixedHeight(titleHeight);

    // The selected row in the shared highlight.
    dorezGrid->setCellPainter([](QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index,
                                 const TqmtColumn &) {
        if (option.state & QStyle::State_Selected)
            paintCell(p, option.rect, gridAlternate, false, QImage(), index.data(Qt::DisplayRole).toString(), true);
    });

    // Every value reads whole in the grid's font.
    keepColumnsFitted(
        dorezGrid, [grid = dorezGrid](const QModelIndex &index) { return plainTextNeed(grid, index); }, 480, this);

    // Resizing a column or scrolling sideways moves the columns, so the controls follow.
    connect(titles, &QHeaderView::sectionResized, this, &TfrmDorez::placeFilterControls);
    connect(dorezGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmDorez::placeFilterControls);
    dorezGrid->installEventFilter(this);
    pnlFilter->installEventFilter(this);
}

bool TfrmDorez::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and then passed on, never consumed.
    if ((watched == dorezGrid || watched == pnlFilter)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show))
        placeFilterControls();
    return QWidget::eventFilter(watched, event);
}

void TfrmDorez::placeFilterControls()
{
    // The grid and pnlFilter share pnlDorez as parent, so their geometry difference plus the
    // viewport's offset maps viewport x to pnlFilter x. For example, 6 - 6 + 1 gives 1, and a
    // column at 120 with width 200 puts its control at x 121 with width 198.
    const int left = dorezGrid->geometry().left() - pnlFilter->geometry().left() + dorezGrid->viewport()->geometry().left();
    auto place = [&](QWidget *control, int column) {
        const int x = left + dorezGrid->columnViewportPosition(column);
        // The width never drops below 40, so a 30-pixel column still gets a 40-pixel control.
        // columnViewportPosition goes negative when the column is scrolled off to the left.
        control->setGeometry(x, 1, qMax(dorezGrid->columnWidth(column) - 2, 40), filterHeight - 2);
    };
    place(cbSzak, qualificationColumn);
    place(cbEgyetem, universityColumn);
    place(edCim, titleColumn);
}

void TfrmDorez::fillFilterLists(const QString &stamp)
{
    const auto fill = [this, &stamp](TDBMaplistCombobox *combo, const QString &column) {
        // FillMapComboSQL reads the column's values for this stamp into rows.
        KeyValueList rows;
        FillMapComboSQL(rows, dorezColumnStatement(stamp, column), column, column, m_db);
        // Index 0 becomes the "all" entry with an empty value, which ShowDorezExecute treats as no
        // filter.
        rows.items.prepend(dorezAllEntry());
        rows.values.prepend(QString());
        // The blocker keeps the refill and the reset to index 0 from reaching listeners of the
        // combo's signals.
        const QSignalBlocker block(combo);
        combo->fillFromList(rows);
        combo->setCurrentIndex(0);
    };
    fill(cbSzak, QStringLiteral("Szakképesítés"));
    fill(cbEgyetem, QStringLiteral("Egyetem"));
    // Without an exam-name source the label gets the text for an empty list.
    lblVizsgak->setText(dorezExamsText(m_examNames ? m_examNames() : QStringList()));
}

void TfrmDorez::ShowDorezExecute(Sender sender)
{
    // Without a stamp source, or with a blank stamp, the grid is left empty and no query runs.
    const QString stamp = m_stampSource ? m_stampSource().trimmed() : QString();
    // The grid is detached before the query closes, so it never holds a closed query. m_lastSql
    // then always names only the statement on show, or is empty.
    dorezGrid->setQuery(nullptr);
    qDorez.close();
    m_lastSql.clear();
    if (stamp.isEmpty())
        return;
    // Only the tab's action refills the filter lists: a choice in one of
    // them keeps both lists and their selections.
    if (sender == Sender::Action)
        fillFilterLists(stamp);

    DorezFilter filter;
    // Index 0 is the "all" entry, so only a real choice filters.
    if (cbSzak->currentIndex() > 0)
        filter.qualification = cbSzak->storedText();
    if (cbEgyetem->currentIndex() > 0)
        filter.university = cbEgyetem->storedText();
    // The title text goes in as typed, even when empty.
    filter.title = edCim->text();
    m_lastSql = dorezStatement(stamp, filter);
    // On failure the error goes to the diary and the grid stays detached from the closed query.
    if (!qDorez.open(m_lastSql)) {
        writeDiaryError(QStringLiteral("ShowDorezExecute"), qDorez.lastError());
        qDorez.close();
        return;
    }
    dorezGrid->setQuery(&qDorez);
    // The controls are placed again because binding the query can change the columns.
    placeFilterControls();
}

} // namespace tavrex
