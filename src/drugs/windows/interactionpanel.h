#pragma once
// pnlInteraction: the drug window's interaction list panel. The title and the
// instruction, the button bar ("Készítmény hozzáadása", "Vizsgál" and, with
// the setting showB300, "Betegforgalmi napló vizsgálata"), the list of pack
// names with "Sor törlése" and "Bezár". It shows the InteractionList of
// DrugActions and runs its buttons through it.
#include <QColor>
#include <QFrame>
#include <QPointer>

class QVariantAnimation;

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace tavrex {

class ActionList;
class DrugActions;
class TqmtButtons;

class InteractionPanel : public QFrame {
    Q_OBJECT
public:
    InteractionPanel(DrugActions &actions, QWidget *parent = nullptr);

    // Shows the list's lines and selection again.
    void refresh();
    // Opens the panel: at its nominal height when it is visible, otherwise it
    // slides open from 0 in 1000 ms.
    void open();
    // "Bezár": slides shut in 1000 ms, then hides.
    void slideShut();
    // The flash of the current line (the one just added or picked again):
    // from yellow to white, then the line shows as selected again.
    void flash();
    bool isFlashing() const;
    QColor listColour() const { return m_colour; }

    QLabel *lTitle = nullptr;
    QLabel *lInstruction = nullptr;
    TqmtButtons *btnsInteraction = nullptr;
    ActionList *actions = nullptr;
    QListWidget *lInteraction_GyNev = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void setListColour(const QColor &c);
    void slideTo(int height, bool hideAtEnd);

    DrugActions &m_actions;
    QTimer *m_flash = nullptr;
    QPointer<QVariantAnimation> m_slide;
    QColor m_colour = Qt::white;
    int m_flashRow = -1;
};

} // namespace tavrex
