/*
 * Joins a search line edit to a floating result panel that is parented to the host widget and
 * backed by a DrugSearch. Typing passes the text to the search. The search reports back through
 * the hooks that attach() installs: they refresh the model, size the panel and show or hide it.
 * The model reads the search's entries live, so each change needs a reset through refresh(). Arrow
 * keys, Enter and Escape are caught by the event filter on the edit and the list and handed to the
 * search's selection and accept calls. Static helpers build and animate the empty-box hint and
 * compute the panel's sizes.
 */
#include "drugs/windows/typeaheadbox.h"

#include "shell/qmtbuttons.h"

#include "core/appdirs.h"
#include "core/textutil.h"
#include "shell/cellpainting.h"
#include "shell/qmtbuttons.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace tavrex {

// ---- type-ahead list ----------------------------------------------------------------

int TypeAheadModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent index has no children.
    return parent.isValid() ? 0 : int(m_search->typeAheadEntries().size());
}

QVariant TypeAheadModel::data(const QModelIndex &index, int role) const
{
    const auto &entries = m_search->typeAheadEntries();
    // The model reads straight from the search, so a view can ask for a row beyond the current
    // entries between a change and refresh(); such rows give an empty QVariant.
    if (!index.isValid() || index.row() >= entries.size())
        return {};
    const TypeAheadEntry &e = entries[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return e.name;
    // The item type in UserRole is what the delegate uses to pick the row's icon.
    if (role == Qt::UserRole)
        return e.itemType;
    return {};
}

void TypeAheadDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row that has focus is painted in the selected colour as well.
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const QColor colour = selected ? QColor(0xF5, 0xF5, 0xFF) : QColor(Qt::white);
    // A type with no registered icon gets a null QImage from value().
    const QImage icon = m_icons.value(index.data(Qt::UserRole).toInt());
    painter->save();
    // Icon at the left, the name after it.
    paintCell(*painter, option.rect, colour, false, icon, index.data(Qt::DisplayRole).toString(), selected);
    painter->restore();
}

QSize TypeAheadDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Every row is ItemHeight (16 px) tall, the same figure panelHeight and setUniformItemSizes
    // rely on; only the width comes from the base class.
    return {QStyledItemDelegate::sizeHint(option, index).width(), TypeAheadBox::ItemHeight};
}

// ---- the box ------------------------------------------------------------------------------

TypeAheadBox::TypeAheadBox(DrugSearch &search, QWidget *host, QBoxLayout *row, const Texts &texts,
                           const QHash<int, QString> &iconFiles, QObject *parent)
    : QObject(parent), m_search(search), m_host(host), m_texts(texts)
{
    lSearch = new QLabel(texts.label, host);
    leGYNev = new QLineEdit(host);
    leGYNev->setObjectName(QStringLiteral("leGYNev"));
    Image7 = new QToolButton(host);
    Image7->setArrowType(Qt::DownArrow);
    imgDelDrug = new QToolButton(host);
    imgDelDrug->setText(QStringLiteral("×"));
    row->addWidget(lSearch);
    row->addWidget(leGYNev, 1);
    row->addWidget(Image7);
    row->addWidget(imgDelDrug);
    // buildPanel must run before the event filter on leGynev2 and the connections below, because
    // they use the widgets it creates.
    buildPanel(iconFiles);

    leGYNev->installEventFilter(this);
    leGynev2->installEventFilter(this);
    // The host is watched for Hide and Resize; see eventFilter.
    host->installEventFilter(this);
    connect(leGYNev, &QLineEdit::textChanged, this, [this](const QString &text) {
        // On each keystroke the panel is reset to the full 21 × 16 = 336 px before the search
        // reacts. showPanel sets the final height when a hook calls it.
        pnlDrugFilterResults->setFixedHeight(ItemHeight * MaxVisibleItems);
        m_search.setSearchText(text);
    });
    connect(Image7, &QToolButton::clicked, this, [this] {
        if (pnlDrugFilterResults->isVisible())
            hidePanel();
        else
            showPanel();
    });
    connect(imgDelDrug, &QToolButton::clicked, this, [this] {
        // clear() fires textChanged, so the search sees the empty text as well.
        leGYNev->clear();
        leGYNev->setFocus();
    });
    connect(leGynev2, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The row is selected in the search first, because accept() takes whatever entry the
        // search has selected.
        m_search.selectEntry(index.row());
        accept();
    });
    connect(leGynev2, &QListView::entered, this, [this](const QModelIndex &index) {
        QToolTip::hideText();
        leGynev2->setToolTip(index.data(Qt::DisplayRole).toString());
    });
    connect(lSuggest, &QLabel::linkActivated, this, [this](const QString &link) {
        bool ok = false;
        // Each link's href is the suggestion's index, written by showPanel; anything that is not a
        // number is ignored.
        const int index = link.toInt(&ok);
        if (!ok)
            return;
        hidePanel();
        m_search.acceptSuggestion(index);
    });
    connect(lWebSearch, &QLabel::linkActivated, this, [this] {
        emit webSearchClicked();
        hidePanel();
    });
    connect(lTypeAgain, &QLabel::linkActivated, this, [this] {
        hidePanel();
        leGYNev->setFocus();
    });
}

void TypeAheadBox::buildPanel(const QHash<int, QString> &iconFiles)
{
    // The panel is a child of the host, not of the row layout, so it floats over the host's other
    // widgets; place() positions it.
    pnlDrugFilterResults = new QFrame(m_host);
    pnlDrugFilterResults->setObjectName(QStringLiteral("pnlDrugFilterResults"));
    pnlDrugFilterResults->setFrameShape(QFrame::Box);
    pnlDrugFilterResults->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(pnlDrugFilterResults);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    leGynev2 = new QListView(pnlDrugFilterResults);
    leGynev2->setObjectName(QStringLiteral("leGynev2"));
    m_model = new TypeAheadModel(&m_search, this);
    m_delegate = new TypeAheadDelegate(this);
    const QString res = programDir() + QStringLiteral("res/");
    for (auto it = iconFiles.cbegin(); it != iconFiles.cend(); ++it)
        m_delegate->setIcon(it.key(), QImage(res + it.value()));
    leGynev2->setFrameShape(QFrame::NoFrame);
    leGynev2->setModel(m_model);
    leGynev2->setItemDelegate(m_delegate);
    leGynev2->setUniformItemSizes(true);
    leGynev2->setMouseTracking(true);
    leGynev2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panelLayout->addWidget(leGynev2, 1);
    lNoMatch = new QLabel(pnlDrugFilterResults);
    lNoMatch->setWordWrap(true);
    // The href values "web" and "type" only mark the links; their handlers ignore the link text.
    lWebSearch = new QLabel(tr("Kattintson ") + QStringLiteral("<a href=\"web\">") + tr("ide")
                                + QStringLiteral("</a> ") + tr("ha a fent beírt névvel") + QLatin1Char(' ')
                                + m_texts.webSearchEnd,
                            pnlDrugFilterResults);
    lTypeAgain = new QLabel(tr("Kattintson ") + QStringLiteral("<a href=\"type\">") + tr("ide")
                                + QStringLiteral("</a> ") + tr("majd írja be a keresett ") + m_texts.typeAgainEnd,
                            pnlDrugFilterResults);
    for (QLabel *l : {lWebSearch, lTypeAgain}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::RichText);
    }
    // Top to bottom, the no-match area is the message, the suggestions, the web link and the
    // type-again link.
    panelLayout->addWidget(lNoMatch);
    // Names that match when accents and case are forgiven, one click away.
    lSuggest = new QLabel(pnlDrugFilterResults);
    lSuggest->setObjectName(QStringLiteral("lSuggest"));
    lSuggest->setTextFormat(Qt::RichText);
    lSuggest->setWordWrap(true);
    lSuggest->hide();
    panelLayout->addWidget(lSuggest);
    panelLayout->addWidget(lWebSearch);
    panelLayout->addWidget(lTypeAgain);
    panelLayout->addStretch();
    pnlDrugFilterResults->hide();
}

void TypeAheadBox::attach()
{
    // Each hook captures this, so the search must not call them after the box is gone.
    DrugSearch::Hooks &hooks = m_search.hooks();
    hooks.searchTextSet = [this](const QString &text) {
        // The blocker keeps a text set by the search from coming back through textChanged into
        // setSearchText.
        const QSignalBlocker block(leGYNev);
        leGYNev->setText(text);
    };
    hooks.typeAheadFilled = [this] {
        m_model->refresh();
        // A TTT code being typed: Enter finds it, no "not found" meanwhile.
        if (m_search.typeAheadEntries().isEmpty() && DrugSearch::isTttCodeTyped(trimBlanks(leGYNev->text()))) {
            hidePanel();
            return;
        }
        // Names are measured with the list's own font, the one they are drawn in.
        const QFontMetrics fm(leGynev2->font());
        m_panelWidth = panelWidth(m_search.typeAheadEntries(),
                                  [&fm](const QString &name) { return fm.horizontalAdvance(name); });
        showPanel();
    };
    hooks.typeAheadCleared = [this] {
        m_model->refresh();
        // Clearing resets the width so that the next list is measured afresh from MinPanelWidth.
        m_panelWidth = MinPanelWidth;
        hidePanel();
    };
    hooks.hideTypeAhead = [this] { hidePanel(); };
}

QHash<int, QString> TypeAheadBox::drugIcons()
{
    // The keys are DrugSearch item types, as stored in UserRole; the values are file names under
    // res.
    return {{DrugSearch::ItemDrug, QStringLiteral("imgPill.png")},
            {DrugSearch::ItemIngredient, QStringLiteral("imgMolecule.png")},
            {DrugSearch::ItemAid, QStringLiteral("imgGyse.png")},
            {DrugSearch::ItemAidGroup, QStringLiteral("imgGyseGroup.png")}};
}

TypeAheadBox::Texts TypeAheadBox::drugTexts()
{
    Texts texts;
    texts.label = tr("Készítmény / hatóanyag neve vagy ATC kód:");
    texts.emptyBox = tr("Nem írta be a keresett gyógyszer vagy a hatóanyag nevét, ezért a találati lista üres.");
    texts.noMatch = tr("A beírt névvel nem szerepel gyógyszer vagy hatóanyag a program adatbázisában.");
    texts.webSearchEnd = tr("gyógyszert keresne az interneten.");
    texts.typeAgainEnd = tr("gyógyszer vagy hatóanyag nevét!");
    return texts;
}

QString TypeAheadBox::emptyBoxHintText()
{
    return tr("Kérjük, hogy a keresőmezőbe írja be a kérdéses gyógyszer vagy hatóanyag nevét, "
              "hogy a szürke funkciógombok is aktívvá váljanak!");
}

QString TypeAheadBox::webSearchCaption()
{
    return tr("Keresés az interneten az alábbi gyógyszer adataira: ");
}

// A worked example: host 1000 px wide, page area 800 px wide, last tile's right edge mapped to x =
// 500. Then room = 1000 − 16 − 516 = 468 and width = max(300, min(400, 468)) = 400. The hint rises
// at x = 516 only if it fits both in width and under max(rowBottom, pageArea top). Otherwise stop
// equals its start y (page top + 100), so it never rises.
void TypeAheadBox::riseEmptyBoxHint(QWidget *hint, QTimer *timer, bool *shown, QWidget *pageArea, QWidget *box,
                                    QWidget *host, const TqmtButtons *tiles)
{
    // The hint rises into the tile row, right of the last tile, where it
    // covers no control; where that row has no room for it, it stays at its
    // start, below the page area's banner strip.
    const int boxBottom = box->mapTo(host, QPoint(0, box->height())).y();
    int left = pageArea->x() + 16;
    int stop = boxBottom;
    if (tiles && tiles->isVisible()) {
        const int lastRight = tiles->tabs().isEmpty() ? 0 : tiles->tabs().last().right;
        const QPoint tilesAt = tiles->mapTo(host, QPoint(lastRight, 0));
        const int room = host->width() - 16 - (tilesAt.x() + 16);
        const int width = std::max(300, std::min(pageArea->width() / 2, room));
        // The width is fixed only on the first tick, so it does not change while the hint rises.
        if (!*shown)
            hint->setFixedWidth(width);
        const int rowBottom = tiles->mapTo(host, QPoint(0, tiles->height())).y();
        hint->adjustSize();
        if (room >= width && boxBottom + 4 + hint->height() <= std::max(rowBottom, pageArea->y())) {
            left = tilesAt.x() + 16;
            stop = boxBottom + 4;
        } else {
            stop = pageArea->y() + 100;
        }
    }
    // The first tick only places and shows the hint, then sets the caller's timer to 50 ms; the
    // rising starts on the next tick.
    if (!*shown) {
        *shown = true;
        // Without tiles, left stays at the page area's x + 16 and the hint rises to just below the
        // box's bottom.
        if (!tiles)
            hint->setFixedWidth(std::max(300, pageArea->width() / 2));
        hint->adjustSize();
        hint->move(left, pageArea->y() + 100);
        hint->raise();
        hint->show();
        timer->setInterval(50);
        return;
    }
    hint->show();
    // left is recomputed on every tick, so a resize moves the hint sideways while it rises.
    if (hint->x() != left)
        hint->move(left, hint->y());
    // A 5 px step, clamped at stop. For example, from y = 200 with stop = 82 it goes 195, 190, …,
    // 85, then 82.
    if (hint->y() > stop)
        hint->move(hint->x(), std::max(stop, hint->y() - 5));
}

QFrame *TypeAheadBox::createEmptyBoxHint(QWidget *host, const QString &text, std::function<void()> closed)
{
    auto *hint = new QFrame(host);
    hint->setObjectName(QStringLiteral("pnlInfo"));
    hint->setStyleSheet(QStringLiteral("QFrame#pnlInfo { background: #FFF8DC; border: 1px solid #C8B88A; }"));
    auto *row = new QHBoxLayout(hint);
    auto *label = new QLabel(text, hint);
    label->setWordWrap(true);
    auto *close = new QToolButton(hint);
    close->setText(QStringLiteral("×"));
    row->addWidget(label, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    hint->hide();
    // The connection's context is the hint, so it ends with the hint. An empty closed is skipped.
    QObject::connect(close, &QToolButton::clicked, hint, [hint, closed = std::move(closed)] {
        if (closed)
            closed();
        hint->hide();
    });
    return hint;
}

int TypeAheadBox::panelHeight(int count)
{
    // For example, 0 entries give 153, 5 entries give 16 × 5 + 8 = 88, and 100 entries are capped
    // at 21 rows: 16 × 21 + 8 = 344.
    if (count <= 0)
        return NoMatchPanelHeight;
    return ItemHeight * std::clamp(count, 1, MaxVisibleItems) + 8;
}

int TypeAheadBox::panelWidth(const QVector<TypeAheadEntry> &entries,
                             const std::function<int(const QString &)> &textWidth)
{
    const qsizetype count = entries.size();
    const qsizetype shown = std::min<qsizetype>(count, MaxVisibleItems);
    int widest = 0;
    for (qsizetype i = 0; i < shown; ++i)
        widest = std::max(widest, textWidth(entries[i].name));
    // For example, with 1000 entries: shown = 21 and step = (979 + 63) / 64 = 16, so 62 more names
    // from index 21 onward are measured. With 21 or fewer entries the step is 1 and the second
    // loop does not run.
    const qsizetype step = std::max<qsizetype>(1, (count - shown + WidthSample - 1) / WidthSample);
    for (qsizetype i = shown; i < count; i += step)
        widest = std::max(widest, textWidth(entries[i].name));
    // Icon, gaps and the scroll bar beside the name.
    return std::max(MinPanelWidth, widest + ItemHeight + 32);
}

void TypeAheadBox::place()
{
    // The edit's bottom-left corner is mapped into host coordinates, which are the panel's
    // coordinates since the host is its parent.
    const QPoint below = leGYNev->mapTo(m_host, QPoint(0, leGYNev->height()));
    pnlDrugFilterResults->move(below);
}

void TypeAheadBox::showPanel()
{
    const int count = int(m_search.typeAheadEntries().size());
    // Suggestions count only when there are no entries, matching the no-match branch below.
    const int suggestions = count > 0 ? 0 : int(m_search.suggestions().size());
    place();
    // The suggestion block adds one row per suggestion, plus one for the heading, plus 8. For
    // example, 3 suggestions give 153 + 16 × 4 + 8 = 225.
    pnlDrugFilterResults->setFixedHeight(panelHeight(count)
                                         + (suggestions > 0 ? ItemHeight * (suggestions + 1) + 8 : 0));
    // The panel is never narrower than the edit above it.
    pnlDrugFilterResults->setFixedWidth(std::max(m_panelWidth, leGYNev->width()));
    if (count > 0) {
        leGynev2->show();
        lNoMatch->hide();
        lSuggest->hide();
        lWebSearch->hide();
        lTypeAgain->hide();
        // With no selection (a negative value), the first row is made current.
        const int selected = std::max(0, m_search.selectedEntry());
        leGynev2->setCurrentIndex(m_model->index(selected));
    } else {
        leGynev2->hide();
        const bool empty = trimBlanks(leGYNev->text()).isEmpty();
        lNoMatch->setText(empty ? m_texts.emptyBox : m_texts.noMatch);
        lNoMatch->show();
        QString links;
        const auto &found = m_search.suggestions();
        for (int i = 0; i < found.size(); ++i)
            links += QStringLiteral("<br>&nbsp;&nbsp;<a href=\"") + QString::number(i) + QStringLiteral("\">")
                     + found[i].name.toHtmlEscaped() + QStringLiteral("</a>");
        lSuggest->setText(QStringLiteral("<b>") + tr("Erre gondolt?") + QStringLiteral("</b>") + links);
        lSuggest->setVisible(!found.isEmpty());
        // The web link is offered only when something was typed.
        lWebSearch->setVisible(!empty);
        lTypeAgain->show();
    }
    pnlDrugFilterResults->show();
    pnlDrugFilterResults->raise();
}

void TypeAheadBox::hidePanel()
{
    pnlDrugFilterResults->hide();
}

void TypeAheadBox::accept()
{
    hidePanel();
    m_search.acceptTypeAheadItem();
}

bool TypeAheadBox::eventFilter(QObject *watched, QEvent *event)
{
    // Another page of the main window: the list does not stay open behind it.
    if (watched == m_host && event->type() == QEvent::Hide) {
        hidePanel();
        return false;
    }
    if (watched == m_host && event->type() == QEvent::Resize) {
        if (pnlDrugFilterResults->isVisible())
            place();
        return false;
    }
    if ((watched == leGYNev || watched == leGynev2) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Up and Down are consumed even when the selection does not move, so neither the edit
            // nor the list view moves on its own; only the search moves the selection. A key
            // pressed in the list also shows the panel again.
            const bool moved = key->key() == Qt::Key_Up ? m_search.selectPrevious() : m_search.selectNext();
            if (moved)
                leGynev2->setCurrentIndex(m_model->index(m_search.selectedEntry()));
            if (watched == leGynev2)
                showPanel();
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The search is told whether the panel was open, and Enter is never passed on.
            m_search.acceptOnEnter(pnlDrugFilterResults->isVisible());
            return true;
        case Qt::Key_Escape:
            // The first Escape closes the list, the next one clears the box.
            if (pnlDrugFilterResults->isVisible())
                hidePanel();
            else
                leGYNev->clear();
            leGYNev->setFocus();
            return true;
        default:
            break;
        }
    }
    // Everything else gets the base class's default handling.
    return QObject::eventFilter(watched, event);
}

} // namespace tavrex
