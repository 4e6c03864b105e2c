#pragma once
// The data editors' work panels of an SPC viewer window: the pregnancy and
// breast-feeding level review, the shape and colour review and the
// miscarriage review. Each lies above the viewer's page and stays hidden
// until its review is started on a new viewer window.
#include "clinical/spcreview.h"
#include "core/datamodule.h"

#include <QFrame>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tavrex {

class Database;
class TfrmShowSPC;

// Puts a panel into the window's page area, above the page (panels added
// later come below the earlier ones).
void addReviewPanel(TfrmShowSPC *window, QWidget *panel);

class LevelReviewPanel : public QFrame {
    Q_OBJECT
public:
    LevelReviewPanel(TfrmShowSPC *window, const KeyValueList &pregnancy, const KeyValueList &breastFeeding,
                     const DrugListCursor &list, const LevelSaver &save);
    void startLevelReview(const QString &ttt);
    // "Ment + következő".
    void saveAndNext();

    QLabel *lCaption;
    QComboBox *cbTerh;
    QComboBox *cbSzopt;
    QPushButton *btnSave;
    int counter() const { return m_counter; }
    QString currentTtt() const { return m_ttt; }

private:
    void onFetched(const QString &html);
    void preselect(QComboBox *combo, const KeyValueList &codes, const QString &value);

    QPointer<TfrmShowSPC> m_window;
    KeyValueList m_pregnancy;
    KeyValueList m_breastFeeding;
    DrugListCursor m_list;
    LevelSaver m_save;
    QString m_ttt;
    int m_counter = 0;
    bool m_waiting = false;
};

class MorphReviewPanel : public QFrame {
    Q_OBJECT
public:
    MorphReviewPanel(TfrmShowSPC *window, Database *db, const QStringList &ids, const QStringList &names,
                     const ReviewLog &log = ReviewLog());
    // Selects the remembered id when listed (and shows it); otherwise the
    // first id, and the SPC of fallbackTtt.
    void start(const QString &lastId, const QString &fallbackTtt);
    void showFormChapter(const QString &id);
    void next();
    void previous();
    void savePack();
    void saveState(const QString &fileName);
    void loadState(const QString &fileName);
    // The empty-choice question (true: go on). Replaceable for tests.
    std::function<bool()> confirmEmpty;
    std::function<void(const QString &)> message;

    QLabel *lCaption;
    QComboBox *cbIds;
    QComboBox *cbShape;
    QComboBox *cbColour;
    QToolButton *imgPrev;
    QToolButton *imgNext;
    QWidget *pnlPacks;
    QComboBox *cbPacks;
    QToolButton *btnPackSave;
    QPushButton *btnSaveState;
    QPushButton *btnLoadState;

private:
    bool choicesOk();
    void clearChoices();
    void rebuildPackList();
    QString logText(const QString &keyName, const QString &key) const;

    QPointer<TfrmShowSPC> m_window;
    Database *m_db;
    QStringList m_names;
    ReviewLog m_log;
};

class MiscarriageReviewPanel : public QFrame {
    Q_OBJECT
public:
    MiscarriageReviewPanel(TfrmShowSPC *window, const ReviewLog &log = ReviewLog());
    void startMiscarriageReview(const QStringList &codes);
    void step(int direction);
    void answer(QPushButton *button);
    int currentIndex() const { return m_index; }
    QStringList codes() const { return m_codes; }

    QPushButton *btnPrev;
    QPushButton *btnNext;
    QPushButton *btnYes;
    QPushButton *btnNo;
    QPushButton *btnUnknown;
    QLabel *lKeywords;

private:
    void showCurrent();
    void onFetched(const QString &html);

    QPointer<TfrmShowSPC> m_window;
    ReviewLog m_log;
    QStringList m_codes;
    int m_index = -1;
    int m_step = 1;
    bool m_waiting = false;
};

} // namespace tavrex
