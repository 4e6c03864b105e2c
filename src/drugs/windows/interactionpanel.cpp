/*
 * Builds the drug window's interaction panel and keeps it in step with the InteractionList held by
 * DrugActions. The button bar's actions, the list's row changes and the delete button all forward
 * to DrugActions. refresh() copies the list's names and selection back into the widget. The
 * panel's height is animated by slideTo(), which keeps a single running animation in m_slide;
 * open() and slideShut() are the two ways in. A flash starts in flash(), and each tick of m_flash
 * steps the colour through setListColour() until it reaches white, which stops the timer and
 * restores the style's highlight.
 */
#include "drugs/windows/interactionpanel.h"

#include "core/appdirs.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "drugs/windows/drugactions.h"
#include "shell/actionlist.h"
#include "shell/qmtbuttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavrex {

InteractionPanel::InteractionPanel(DrugActions &actions, QWidget *parent) : QFrame(parent), m_actions(actions)
{
    setObjectName(QStringLiteral("pnlInteraction"));
    setFrameShape(QFrame::StyledPanel);
    setProperty("Tag", DrugActions::interactionPanelHeight);
    setFixedHeight(DrugActions::interactionPanelHeight);

    auto *row = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    lTitle = new QLabel(tr("Gyógyszerkölcsönhatás-vizsgálat"), this);
    QFont bold = lTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lTitle->setFont(bold);
    lInstruction = new QLabel(tr("A ") + QStringLiteral("<b>") + tr("Készítmény hozzáadása") + QStringLiteral("</b> ")
                                  + tr("gombbal vegye fel a listára a vizsgálandó készítményeket, majd kattintson a ")
                                  + QStringLiteral("<b>") + tr("Vizsgál ") + QStringLiteral("</b>") + tr("gombra."),
                              this);
    lInstruction->setTextFormat(Qt::RichText);
    lInstruction->setWordWrap(true);

    this->actions = new ActionList(this);
    const bool b300 = readUserBool(QString(settingkeys::showB300), settingkeys::showB300Default);
    // lines is what the bar actually shows and follows the showB300 setting.
    const QStringList lines = DrugActions::interactionButtonLines(b300);
    // Every button's action exists; the bar shows the B300 one only with the setting.
    for (const QString &line : DrugActions::interactionButtonLines(true))
        this->actions->createAction(line.section(QLatin1Char('|'), 2, 2), line.section(QLatin1Char('|'), 0, 0));
    // The handlers capture this and call through the m_actions reference, so the DrugActions
    // object must outlive the panel.
    this->actions->setHandler(QStringLiteral("actAddDrugs"), [this] { m_actions.actAddDrugs(); });
    this->actions->setHandler(QStringLiteral("actDoInteraction"), [this] { m_actions.actDoInteraction(); });
    this->actions->setHandler(QStringLiteral("actB300"), [this] { m_actions.actB300(); });
    btnsInteraction = new TqmtButtons(this);
    btnsInteraction->setObjectName(QStringLiteral("btnsInteraction"));
    btnsInteraction->setPictureFolder(programDir() + QStringLiteral("res/"));
    btnsInteraction->setActionList(this->actions);
    btnsInteraction->setHoverMode(true);
    // The picture folder, action list and lines are all given before build(0) constructs the bar
    // from them.
    btnsInteraction->setLines(lines);
    btnsInteraction->build(0);

    left->addWidget(lTitle);
    left->addWidget(lInstruction);
    left->addWidget(btnsInteraction);
    left->addStretch(1);
    // The stretch factors 3 here and 2 for the list split the spare width between them: three
    // fifths to the text column and two fifths to the list. The buttons column added without a
    // factor takes only its own size.
    row->addLayout(left, 3);

    lInteraction_GyNev = new QListWidget(this);
    lInteraction_GyNev->setObjectName(QStringLiteral("lInteraction_GyNev"));
    row->addWidget(lInteraction_GyNev, 2);
    auto *buttons = new QVBoxLayout;
    btnDelete = new QPushButton(tr("Sor törlése"), this);
    btnClose = new QPushButton(tr("Bezár"), this);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    row->addLayout(buttons);

    m_flash = new QTimer(this);
    m_flash->setInterval(interactionFlashStepMs);
    // On the tick that reaches exactly white, setListColour has already restored the style's
    // highlight colours, and only then is the timer stopped.
    connect(m_flash, &QTimer::timeout, this, [this] {
        setListColour(nextInteractionFlashColour(m_colour));
        if (m_colour == QColor(Qt::white))
            m_flash->stop();
    });
    // Picking a row in the widget moves the selection in InteractionList; refresh() blocks this
    // signal so that repopulating cannot feed back into it.
    connect(lInteraction_GyNev, &QListWidget::currentRowChanged, this,
            [this](int row) { m_actions.interactionList().select(row); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { m_actions.deleteInteractionLine(); });
    connect(btnClose, &QPushButton::clicked, this, &InteractionPanel::slideShut);
    // The panel starts hidden; open() is what shows it and slides it in.
    hide();
}

void InteractionPanel::refresh()
{
    const InteractionList &list = m_actions.interactionList();
    const int selected = list.selected();
    const QSignalBlocker block(lInteraction_GyNev);
    lInteraction_GyNev->clear();
    lInteraction_GyNev->addItems(list.names());
    lInteraction_GyNev->setCurrentRow(selected);
}

void InteractionPanel::slideTo(int height, bool hideAtEnd)
{
    // The slide was started with DeleteWhenStopped, so stop() deletes it and the QPointer m_slide
    // becomes null. A slide stopped before its end does not emit finished, so a shut interrupted
    // by open() never hides the panel.
    if (m_slide)
        m_slide->stop();
    auto *slide = new QVariantAnimation(this);
    m_slide = slide;
    slide->setStartValue(this->height());
    slide->setEndValue(height);
    slide->setDuration(DrugActions::interactionSlideMs);
    // Each animated value becomes the fixed height, so the layout follows the slide frame by
    // frame.
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setFixedHeight(v.toInt()); });
    if (hideAtEnd)
        connect(slide, &QVariantAnimation::finished, this, &QWidget::hide);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void InteractionPanel::open()
{
    // If the panel is visible and no slide is running, it just snaps to full height. If it is
    // hidden, it starts at height 0. If a slide is in progress, the new slide starts from the
    // current height.
    if (!isHidden() && !m_slide) {
        setFixedHeight(DrugActions::interactionPanelHeight);
        return;
    }
    if (isHidden())
        setFixedHeight(0);
    show();
    slideTo(DrugActions::interactionPanelHeight, false);
}

void InteractionPanel::slideShut()
{
    slideTo(0, true);
}

void InteractionPanel::flash()
{
    // The line just added (or picked again) flashes, so that the doctor sees
    // where it went in a list built over several searches.
    m_flashRow = lInteraction_GyNev->currentRow();
    if (QListWidgetItem *item = lInteraction_GyNev->item(m_flashRow))
        lInteraction_GyNev->scrollToItem(item);
    // The start colour is applied at once rather than on the first tick.
    setListColour(interactionFlashStart());
    m_flash->start();
}

bool InteractionPanel::isFlashing() const
{
    return m_flash->isActive();
}

void InteractionPanel::setListColour(const QColor &c)
{
    m_colour = c;
    // The flashed line is the current one: its highlight takes the colour
    // while the flash runs and returns to the style's at the end.
    QPalette p = lInteraction_GyNev->palette();
    // White is the "not flashing" state. The restore values come from the panel's own palette
    // rather than the list's altered one, so the list gets the style's colours back.
    const bool flashing = c != QColor(Qt::white);
    p.setColor(QPalette::Highlight, flashing ? c : palette().color(QPalette::Highlight));
    p.setColor(QPalette::HighlightedText, flashing ? QColor(Qt::black) : palette().color(QPalette::HighlightedText));
    lInteraction_GyNev->setPalette(p);
    // An invalid m_flashRow, such as -1 when no row was current, gives no item, and only the
    // palette changes. An empty QBrush removes the item's background override.
    if (QListWidgetItem *item = lInteraction_GyNev->item(m_flashRow))
        item->setBackground(flashing ? QBrush(c) : QBrush());
}

} // namespace tavrex
