#pragma once
// The data editor modes of the drug window: the editor buttons of the
// advanced search panel, the picture check page whose forms change the drug
// table, and the hand-overs that start the SPC reviews in new SPC viewer
// windows.
#include "clinical/spcreview.h"
#include "core/datamodule.h"
#include "drugs/drugeditor.h"
#include "drugs/picturecheck.h"

#include <QObject>
#include <QPointer>

namespace tavrex {

class AdvancedSearchPanel;
class TfrmGy;

// What the reviews need from the SPC viewer module (set by its wiring).
struct EditorReviewHandOvers {
    // The pregnancy and breast-feeding level review, started on a TTT code.
    std::function<void(const KeyValueList &pregnancyCodes, const KeyValueList &breastFeedingCodes,
                       const DrugListCursor &list, const LevelSaver &save, const QString &ttt, QWidget *parent)>
        startLevelReview;
    // The shape and colour review over SPC ids (with their pack names); the
    // remembered id is selected when it is on the list, otherwise the first
    // one and the SPC of fallbackTtt are shown.
    std::function<void(const QStringList &ids, const QStringList &names, const QString &lastId,
                       const QString &fallbackTtt, QWidget *parent)>
        startMorphReview;
    // The miscarriage review of TTT codes.
    std::function<void(const QStringList &codes, QWidget *parent)> startMiscarriageReview;
};
EditorReviewHandOvers &editorReviewHandOvers();

class DrugEditorModes : public QObject {
    Q_OBJECT
public:
    // The editor of the drug window's database; its forms are answered while
    // this object lives.
    DrugEditorModes(TfrmGy *gy, AdvancedSearchPanel *panel);
    ~DrugEditorModes() override;

    DrugDataEditor &editor() { return m_editor; }
    // An editor button by its caption.
    void run(const QString &caption);

    void showPictureCheck();
    void showDifferences(const QString &statement);
    void startPregnancyEditor();
    void startMorphologyProcessing();
    void startMiscarriageCheck();
    // The drug list after a change: the same statement again, the same row.
    void refreshList();
    DrugListCursor listCursor();

private:
    QPointer<TfrmGy> m_gy;
    AdvancedSearchPanel *m_panel;
    DrugDataEditor m_editor;
    QList<QPair<QString, quint64>> m_formTickets;
};

} // namespace tavrex
