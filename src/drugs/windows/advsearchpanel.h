#pragma once
// The advanced search panel of the drug window (pnlAdvSearch): the shape,
// colour and therapeutic group lists whose choice lists the matching packs
// at once, and, in the data editor modes, the editors' buttons.
#include "drugs/picturecheck.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QFrame;

namespace tavrex {

class TfrmGy;

class AdvancedSearchPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int NominalHeight = 80;
    static constexpr int EditorRowHeight = 30;
    static constexpr int OpenSlideMs = 600;
    static constexpr int OtherPanelSlideMs = 1000;

    // Fills the drug window's pnlAdvSearch.
    AdvancedSearchPanel(TfrmGy *gy, const EditorModes &modes);

    // The tile "Morfológiai kereső".
    void open();
    // A list was closed: lists the packs of the choice.
    void runMorphologySearch();
    // "Bezár".
    void closePanel();
    // The panel's height when open (with the editor row in the editor modes).
    int nominalHeight() const;

    QComboBox *cbMorphForma = nullptr;
    QComboBox *cbMorphColor = nullptr;
    QComboBox *cbMorphoAtc = nullptr;
    QToolButton *imgSearch = nullptr;
    QPushButton *btnClose = nullptr;
    QList<QPushButton *> editorButtons;

signals:
    // An editor button (its caption).
    void editorButtonClicked(const QString &caption);

private:
    void showPanel();
    void slideOtherShut(QWidget *other);

    TfrmGy *m_gy;
    QFrame *m_panel;
    bool m_editorRow = false;
    QPointer<QObject> m_slide;
};

} // namespace tavrex
