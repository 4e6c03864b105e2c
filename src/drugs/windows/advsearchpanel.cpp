/*
 * Builds the morphology search panel inside the drug window's pnlAdvSearch and slides it open and
 * shut. Closing any of the three choice lists runs a search built by morphologyStatement from all
 * three current indexes, while the magnifier runs the window's name search instead. open resets
 * the lists and, if a diagnosis or substitute panel is showing, slides it shut before sliding this
 * panel from height 0 to nominalHeight. closePanel slides it back to 0 and then hides it. The
 * opening slide is kept in m_slide, so a later open or close can delete a running one first.
 */
#include "drugs/windows/advsearchpanel.h"

#include "core/usagestats.h"
#include "drugs/windows/frmgy.h"
#include "drugs/morphology.h"
#include "shell/morphpictures.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>

namespace tavrex {

namespace {

// Slides a panel's height (the layout keeps the panel at its fixed height).
QVariantAnimation *slideHeight(QWidget *panel, int from, int to, int ms)
{
    // Parented to the panel and set to DeleteWhenStopped, so it deletes itself at the end; callers
    // reach it only through connections or a QPointer.
    auto *slide = new QVariantAnimation(panel);
    slide->setStartValue(from);
    slide->setEndValue(to);
    slide->setDuration(ms);
    // Each animation step fixes the panel's height; the panel as context ends the connection if
    // the panel goes first.
    QObject::connect(slide, &QVariantAnimation::valueChanged, panel,
                     [panel](const QVariant &v) { panel->setFixedHeight(v.toInt()); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    return slide;
}

// A choice list that tells each closing of its list, picked or not.
class ClosingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called after every closing of an open list, whether or not the chosen item changed.
    std::function<void()> onClosed;

    void hidePopup() override
    {
        // Read before the base call hides the view, so hidePopup on a list that is already closed
        // calls nothing.
        const bool wasOpen = view() && view()->isVisible();
        QComboBox::hidePopup();
        // Once the closing click has set the list's item.
        if (wasOpen && onClosed)
            QTimer::singleShot(0, this, onClosed);
    }
};

// The panel's search image: a magnifying glass.
QImage magnifierPicture()
{
    // A transparent 16×16 image with an 8-pixel ring at (2,2) and a handle running from (9,9) to
    // (14,14).
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x50), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
    return image;
}

} // namespace

AdvancedSearchPanel::AdvancedSearchPanel(TfrmGy *gy, const EditorModes &modes)
    : QWidget(gy->pnlAdvSearch), m_gy(gy), m_panel(gy->pnlAdvSearch)
{
    setObjectName(QStringLiteral("advSearchPanel"));
    // Reuses the frame's layout when it has one, taking it as a QVBoxLayout; otherwise it makes a
    // new one.
    auto *outer = m_panel->layout() ? static_cast<QVBoxLayout *>(m_panel->layout()) : new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 2, 6, 2);
    v->setSpacing(2);
    auto *title = new QLabel(tr("Szilárd készítmények keresése morfológiai jellemzőik alapján"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    btnClose = new QPushButton(tr("Bezár"), this);
    top->addWidget(btnClose);
    v->addLayout(top);

    auto *lists = new QHBoxLayout;
    auto addList = [this, lists](const QString &label, const char *name) {
        lists->addWidget(new QLabel(label, this));
        auto *combo = new ClosingComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        // All three lists run the same search, so closing any of them searches with every current
        // choice.
        combo->onClosed = [this] { runMorphologySearch(); };
        lists->addWidget(combo, 1);
        return combo;
    };
    cbMorphForma = addList(tr("Forma: "), "cbMorphForma");
    cbMorphColor = addList(tr("Szín:"), "cbMorphColor");
    cbMorphoAtc = addList(tr("Terápiás csoport:"), "cbMorphoAtc");
    setUpMorphCombo(cbMorphForma, morphShapeList(), shapePicture);
    setUpMorphCombo(cbMorphColor, morphColourList(), colourPicture, 33);
    setUpMorphCombo(cbMorphoAtc, morphGroupList(), groupPicture);
    // Keeps the group list at least 24 characters wide, with room for its icon.
    cbMorphoAtc->setMinimumContentsLength(24);
    cbMorphoAtc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    imgSearch = new QToolButton(this);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setIcon(QIcon(QPixmap::fromImage(magnifierPicture())));
    imgSearch->setToolTip(tr("Keresés név szerint"));
    lists->addWidget(imgSearch);
    v->addLayout(lists);

    const QStringList captions = editorButtonCaptions(modes);
    // Editor buttons exist only when editorButtonCaptions gives captions for these modes; setting
    // m_editorRow here makes nominalHeight, used at the end, include the extra row.
    if (!captions.isEmpty()) {
        m_editorRow = true;
        auto *row = new QHBoxLayout;
        for (const QString &caption : captions) {
            auto *b = new QPushButton(caption, this);
            editorButtons << b;
            row->addWidget(b);
            // The caption is captured by value, so the signal tells which button was pressed.
            connect(b, &QPushButton::clicked, this, [this, caption] { emit editorButtonClicked(caption); });
        }
        row->addStretch(1);
        v->addLayout(row);
    }
    // The open height is stored on the frame as its "Tag" property once the rows are known.
    m_panel->setProperty("Tag", nominalHeight());

    connect(btnClose, &QPushButton::clicked, this, &AdvancedSearchPanel::closePanel);
    connect(imgSearch, &QToolButton::clicked, this, [this] { m_gy->runSearch(); });
}

int AdvancedSearchPanel::nominalHeight() const
{
    // For example 80 without editor buttons, or 80 + 30 = 110 with them.
    return NominalHeight + (m_editorRow ? EditorRowHeight : 0);
}

void AdvancedSearchPanel::open()
{
    // Each list goes back to its first item before the panel opens.
    for (QComboBox *c : {cbMorphForma, cbMorphColor, cbMorphoAtc})
        c->setCurrentIndex(0);
    // At most one other panel is slid shut, the diagnosis panel taking precedence, and the use is
    // counted only when neither was showing.
    if (m_gy->pnlBNO->isVisible()) {
        slideOtherShut(m_gy->pnlBNO);
    } else if (m_gy->pnlHelyettes->isVisible()) {
        slideOtherShut(m_gy->pnlHelyettes);
    } else {
        showPanel();
        countFeatureUse(QStringLiteral("morph"));
    }
}

void AdvancedSearchPanel::slideOtherShut(QWidget *other)
{
    // The other panel slides shut over OtherPanelSlideMs, and only when that slide finishes is it
    // hidden and this panel opened, so the two never slide together.
    auto *slide = slideHeight(other, other->height(), 0, OtherPanelSlideMs);
    connect(slide, &QVariantAnimation::finished, this, [this, other] {
        other->hide();
        showPanel();
    });
}

void AdvancedSearchPanel::showPanel()
{
    // Already visible: the panel jumps to its open height without sliding.
    if (m_panel->isVisible()) {
        m_panel->setFixedHeight(nominalHeight());
        return;
    }
    // The panel is shown at height 0, so the slide grows it from nothing.
    m_panel->setFixedHeight(0);
    m_panel->show();
    // Deleting a running slide stops its height updates; the QPointer is null, and delete does
    // nothing, once the last slide has deleted itself.
    delete m_slide;
    m_slide = slideHeight(m_panel, 0, nominalHeight(), OpenSlideMs);
}

void AdvancedSearchPanel::closePanel()
{
    // Stops a running opening slide so it cannot keep raising the height while this slide lowers
    // it.
    delete m_slide;
    auto *slide = slideHeight(m_panel, m_panel->height(), 0, OpenSlideMs);
    // The panel is hidden only when the slide reaches 0.
    connect(slide, &QVariantAnimation::finished, m_panel, &QWidget::hide);
}

void AdvancedSearchPanel::runMorphologySearch()
{
    // Emptying the box hides the type-ahead list and the diagnosis filter.
    m_gy->typeAhead->leGYNev->clear();
    // An empty statement means no criteria were chosen, so the window closes its slide panels and
    // runs its ordinary search instead.
    const QString statement =
        morphologyStatement(cbMorphForma->currentIndex(), cbMorphColor->currentIndex(), cbMorphoAtc->currentIndex());
    if (statement.isEmpty()) {
        m_gy->hideSlidePanels();
        m_gy->runSearch();
        return;
    }
    // The height is saved before hideSlidePanels and restored with show afterwards, so this panel
    // stays open over the new list; a failed listing changes nothing.
    const int height = m_panel->height();
    if (m_gy->openDrugList(statement)) {
        m_gy->hideSlidePanels();
        m_panel->setFixedHeight(height);
        m_panel->show();
    }
}

} // namespace tavrex
