/*
 * Builds the supplement filter panel and its floating effect panel, fills both from the
 * SupplementFilter, and turns the user's picks into signals. fill() loads the effect-group tree
 * and the component list. A node picked in the tree goes through chooseGroup(), which loads that
 * group's effects into the list. A click on an effect emits effectChosen with the current tree
 * node's id and the effect's id, and activating a component emits componentChosen. Each kind of
 * choice clears the other, and the panel opens and shuts by animating its fixed height in
 * slideTo().
 */
#include "products/windows/supplementfilterpanel.h"

#include "core/appdirs.h"
#include "drugs/drugsearch.h"
#include "drugs/windows/typeaheadbox.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavrex {

namespace {

// Item-data role for database ids. Qt::UserRole itself holds the item kind that fill() sets on
// each component, and IdRole + 1 holds a tree node's kod.
constexpr int IdRole = Qt::UserRole + 1;

} // namespace

SupplementFilterPanel::SupplementFilterPanel(SupplementFilter &filter, QWidget *effectHost, QWidget *parent)
    : QFrame(parent), m_filter(filter), m_host(effectHost)
{
    setObjectName(QStringLiteral("pnlETKSearch"));
    setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(this);
    lTitle = new QLabel(tr("Étrend-kiegészítők szűrése"), this);
    QFont bold = lTitle->font();
    bold.setBold(true);
    lTitle->setFont(bold);
    imgClose = new QToolButton(this);
    imgClose->setArrowType(Qt::UpArrow);
    imgClose->setAutoRaise(true);
    grid->addWidget(lTitle, 0, 0, 1, 3);
    grid->addWidget(imgClose, 0, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Összetevő"), this), 1, 0);
    cbOT = new QComboBox(this);
    cbOT->setObjectName(QStringLiteral("cbOT"));
    cbOT->setMinimumWidth(260);
    // Each component with the molecule icon, the chosen one on #F5F5FF.
    m_componentDelegate = new TypeAheadDelegate(this);
    m_componentDelegate->setIcon(DrugSearch::ItemIngredient, QImage(programDir() + QStringLiteral("res/imgMolecule.png")));
    cbOT->setItemDelegate(m_componentDelegate);
    grid->addWidget(cbOT, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Hatás"), this), 2, 0);
    edHatas = new QLineEdit(this);
    edHatas->setObjectName(QStringLiteral("edHatas"));
    edHatas->setReadOnly(true);
    btnHatas = new QToolButton(this);
    btnHatas->setText(QStringLiteral("..."));
    grid->addWidget(edHatas, 2, 1);
    grid->addWidget(btnHatas, 2, 2);
    btnClose = new QPushButton(tr("Bezár"), this);
    grid->addWidget(btnClose, 2, 3);
    grid->setColumnStretch(1, 1);
    // The panel starts hidden at its nominal height. Because slideTo() starts a hidden panel from
    // 0, slideOpen() grows it from nothing.
    setFixedHeight(nominalHeight);
    hide();

    // The effect panel is a child of the host rather than of this fixed-height frame, so it can
    // lie over the host; showEffectPanel() places it each time it opens.
    pnlHatas = new QFrame(m_host);
    pnlHatas->setObjectName(QStringLiteral("pnlHatas"));
    pnlHatas->setFrameShape(QFrame::Box);
    pnlHatas->setAutoFillBackground(true);
    auto *effects = new QGridLayout(pnlHatas);
    tvHatas = new QTreeWidget(pnlHatas);
    tvHatas->setObjectName(QStringLiteral("tvHatas"));
    tvHatas->setHeaderHidden(true);
    lbHatas = new QListWidget(pnlHatas);
    lbHatas->setObjectName(QStringLiteral("lbHatas"));
    lbHatas->setWordWrap(true);
    lbHatas->setResizeMode(QListView::Adjust);
    lbHatas->setUniformItemSizes(false);
    btnHatasClose = new QPushButton(tr("Bezár"), pnlHatas);
    effects->addWidget(tvHatas, 0, 0);
    effects->addWidget(lbHatas, 0, 1);
    effects->addWidget(btnHatasClose, 1, 0, 1, 2, Qt::AlignRight);
    pnlHatas->resize(620, 300);
    pnlHatas->hide();

    // This frame watches the combo box, so focusing or clicking it hides the effect panel (see
    // eventFilter).
    cbOT->installEventFilter(this);
    connect(cbOT, &QComboBox::activated, this, [this](int index) {
        // A negative index carries no item, so nothing is emitted. Clearing the effect field
        // before the signal keeps the two choices exclusive.
        if (index < 0)
            return;
        edHatas->clear();
        emit componentChosen(cbOT->itemData(index, IdRole).toLongLong());
    });
    connect(btnHatas, &QToolButton::clicked, this, &SupplementFilterPanel::showEffectPanel);
    connect(btnHatasClose, &QPushButton::clicked, pnlHatas, &QWidget::hide);
    connect(tvHatas, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { chooseGroup(node); });
    connect(lbHatas, &QListWidget::itemClicked, this, [this](QListWidgetItem *effect) {
        // The effect's group is the tree's current item, which chooseGroup() sets on a node click.
        // Without a current node no effect is emitted.
        QTreeWidgetItem *node = tvHatas->currentItem();
        if (!node || !effect)
            return;
        edHatas->setText(SupplementFilter::effectText(node->text(0), effect->text()));
        // Resetting the component list to no selection leaves only the effect choice active.
        cbOT->setCurrentIndex(-1);
        emit effectChosen(node->data(0, IdRole).toLongLong(), effect->data(IdRole).toLongLong());
    });
    connect(imgClose, &QToolButton::clicked, this, &SupplementFilterPanel::slideShut);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // The panel's own clean-up starts before closed() is emitted, so receivers find both
        // choices already cleared.
        closeFilter();
        emit closed();
    });
}

bool SupplementFilterPanel::fill()
{
    QVector<EffectNode> nodes;
    QVector<FilterChoice> components;
    // Both loads run even when the first fails, and the controls are rebuilt from whatever they
    // returned. The result is false if either load failed.
    const bool treeRead = m_filter.loadTree(&nodes);
    const bool componentsRead = m_filter.loadComponents(&components);
    tvHatas->clear();
    QVector<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    for (const EffectNode &n : nodes) {
        // n.parent must index an earlier node, because items holds only the nodes built so far.
        // For example, nodes [A(parent -1), B(parent 0)] make A a top-level item and B its child.
        auto *item = n.parent >= 0 ? new QTreeWidgetItem(items.at(n.parent)) : new QTreeWidgetItem(tvHatas);
        item->setText(0, n.text);
        item->setData(0, IdRole, n.id);
        item->setData(0, IdRole + 1, n.kod);
        items.append(item);
    }
    cbOT->clear();
    for (const FilterChoice &c : components) {
        cbOT->addItem(c.name);
        // The item kind marks each entry as an ingredient for the delegate's molecule icon. IdRole
        // holds the component id that the activated handler reads back.
        cbOT->setItemData(cbOT->count() - 1, DrugSearch::ItemIngredient, Qt::UserRole);
        cbOT->setItemData(cbOT->count() - 1, c.id, IdRole);
    }
    // No component is preselected, so the combo box stays empty until the user picks one.
    cbOT->setCurrentIndex(-1);
    return treeRead && componentsRead;
}

void SupplementFilterPanel::slideTo(int height, int ms, bool hideAtEnd)
{
    // Each slide is a new animation that deletes itself when it stops. A shown panel slides from
    // its current height, a hidden one from 0.
    auto *slide = new QVariantAnimation(this);
    slide->setStartValue(isVisible() ? this->height() : 0);
    slide->setEndValue(height);
    slide->setDuration(ms);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setFixedHeight(v.toInt()); });
    // Only the shutting slide hides the widget, once the animation has finished.
    if (hideAtEnd)
        connect(slide, &QVariantAnimation::finished, this, &QWidget::hide);
    // The start height is set before show(), so the panel first appears at that height rather than
    // at its previous one.
    setFixedHeight(slide->startValue().toInt());
    show();
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SupplementFilterPanel::slideOpen()
{
    slideTo(nominalHeight, openMs, false);
}

void SupplementFilterPanel::slideShut()
{
    // A hidden panel is left alone, because slideTo() would show it at height 0 first.
    if (isVisible())
        slideTo(0, closeMs, true);
}

void SupplementFilterPanel::closeFilter()
{
    // Both lists are emptied here, so fill() has to run again before the effect tree has anything
    // to offer.
    tvHatas->clear();
    lbHatas->clear();
    slideShut();
    pnlHatas->hide();
    edHatas->clear();
    cbOT->setCurrentIndex(-1);
}

void SupplementFilterPanel::showEffectPanel()
{
    // Maps the bottom-left corner of the effect field into host coordinates, so the floating panel
    // opens just below the field.
    const QPoint below = edHatas->mapTo(m_host, QPoint(0, edHatas->height()));
    pnlHatas->move(below);
    pnlHatas->raise();
    pnlHatas->show();
    tvHatas->setFocus();
}

void SupplementFilterPanel::chooseGroup(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Making the node current matters, because an effect click reads its group from the tree's
    // current item.
    tvHatas->setCurrentItem(node);
    QVector<FilterChoice> effects;
    // The list is cleared before the load, so a failed load leaves it empty instead of showing the
    // previous group's effects.
    lbHatas->clear();
    if (!m_filter.loadEffects(node->data(0, IdRole).toLongLong(), &effects))
        return;
    const QIcon tick(programDir() + QStringLiteral("res/pipa.png"));
    for (const FilterChoice &e : effects) {
        auto *item = new QListWidgetItem(tick, e.name, lbHatas);
        item->setData(IdRole, e.id);
    }
}

bool SupplementFilterPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the component list hides the effect panel.
    if (watched == cbOT && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        pnlHatas->hide();
    // The base result is returned, so the combo box still receives these focus and mouse events.
    return QFrame::eventFilter(watched, event);
}

} // namespace tavrex
