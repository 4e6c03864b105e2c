#pragma once
// The supplement filter panel pnlETKSearch ("Étrend-kiegészítők szűrése"):
// a component list (cbOT) and an effect field (edHatas) whose "..." button
// opens the effect panel pnlHatas (indication-group tree tvHatas on the
// left, the group's claimed effects lbHatas on the right, "Bezár" below).
// The panel only fills and reads its controls; the catalogue window runs
// the product lists the choices ask for.
#include "products/supplementfilter.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrex {

class TypeAheadDelegate;

class SupplementFilterPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int nominalHeight = 100;
    static constexpr int openMs = 1000;
    static constexpr int closeMs = 1500;

    // effectHost: the widget the effect panel floats in.
    SupplementFilterPanel(SupplementFilter &filter, QWidget *effectHost, QWidget *parent = nullptr);

    // Fills the tree and the component list; false when a statement failed
    // (lastError() of the filter).
    bool fill();
    // Slides the panel open to its nominal height.
    void slideOpen();
    // Slides it shut and hides it (the image's action; no other clean-up).
    void slideShut();
    // "Bezár": frees the lists, hides the effect panel, clears both choices
    // and slides the panel shut.
    void closeFilter();

    void showEffectPanel();
    // Fills the effect list for a tree node.
    void chooseGroup(QTreeWidgetItem *node);

    QLabel *lTitle = nullptr;
    QComboBox *cbOT = nullptr;
    QLineEdit *edHatas = nullptr;
    QToolButton *btnHatas = nullptr;
    QToolButton *imgClose = nullptr;
    QPushButton *btnClose = nullptr;
    QFrame *pnlHatas = nullptr;
    QTreeWidget *tvHatas = nullptr;
    QListWidget *lbHatas = nullptr;
    QPushButton *btnHatasClose = nullptr;

signals:
    void componentChosen(qlonglong componentId);
    void effectChosen(qlonglong groupId, qlonglong effectId);
    // "Bezár" was pressed (after the panel's own clean-up began).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void slideTo(int height, int ms, bool hideAtEnd);

    SupplementFilter &m_filter;
    QWidget *m_host;
    TypeAheadDelegate *m_componentDelegate = nullptr;
};

} // namespace tavrex
