#pragma once
// TfrmBno: the diagnosis window. Its panel pnlBno (moved into the main
// window's "BNO kereső" page) holds the search field with its quiet-period
// timer, the button bar, the grid of diagnoses with one icon column per kind
// of knowledge, the start page with its banner, the sliding start-up hint and
// the cream-coloured note. The statements, rules and pages come from the
// logic (bnosearch.h, bnogridrules.h, knowledgepages.h); this class wires
// them to the controls.
#include "core/database.h"
#include "diagnoses/bnogridrules.h"
#include "diagnoses/bnosearch.h"
#include "diagnoses/bnosuggestions.h"
#include "diagnoses/knowledgepages.h"
#include "drugs/windows/druggridpainter.h"
#include "shell/movecontrol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTimer;
class QToolButton;

namespace tavrex {

class ActionList;
class AdvertBanner;
class BrowserView;
class TqmtButtons;
class TqmtGrid;

// What the window hands over to other modules; set by the program's wiring.
struct BnoHooks {
    // The shared banner: adverts of kind BNO for a code (true when any).
    std::function<bool(int kind, const QString &key)> selectAdverts;
    // The drug window lists the drugs of a diagnosis (first tile made active).
    std::function<void(const QString &code, const QString &name)> showDrugs;
    // The legislation window for a diagnosis (title, code), or with an empty
    // code all laws.
    std::function<void(const QString &title, const QString &code)> showLaws;
    // A knowledge page in the page viewer (url, caption, width, extra button line).
    std::function<void(const QString &url, const QString &caption, int width, const QString &buttonLine)> showPage;
};

class TfrmBno : public QWidget {
    Q_OBJECT
public:
    TfrmBno(Database *db, bool msdMode, const DocumentFolders &folders, QWidget *parent = nullptr);
    ~TfrmBno() override;

    BnoHooks &hooks() { return m_hooks; }
    KnowledgePages pages() const { return KnowledgePages(m_db, m_folders); }
    bool msdMode() const { return m_msd; }

    // The search of the typed text (the quiet period's end); false when the
    // text is too short or the statement failed.
    bool AktualisKereses();
    // The diagnoses of a drug (ATC code, TTT code).
    bool getBnoByDrug(const QString &atc, const QString &ttt);
    // A knowledge action on the selected diagnosis.
    void runAction(bno::Action action);
    // The selected diagnosis; false (and the error message) without one.
    bool selectedDiagnosis(DiagnosisRow *row, bool showError = true);
    // The main window shows this page: the note is armed and the banner
    // follows the current row again. True when the banner has adverts.
    bool pageShown();
    // The start-up hint slides in beside the search field.
    void slideStartHint();
    // The start page, composed for the page area's height.
    void showStartPage();
    // PREFETCH: the dictionary read once.
    void prefetch();
    // Ctrl+C: the current row's code and name.
    void copyCurrentRow();
    // Stops the timers (shut-down).
    void stopTimers();
    // "Erre gondolt?": the names and synonyms a text that found nothing may
    // mean, read on a worker thread after the window is made. Ready once
    // they are in memory; waitForSuggestions() waits for them.
    bool suggestionsReady();
    bool waitForSuggestions();
    const QVector<bno::Suggestion> &offeredSuggestions() const { return m_offered; }
    // Takes an offered suggestion: its text is searched.
    void acceptSuggestion(int index);

    // Controls (named as in the original form).
    QWidget *pnlBno = nullptr;
    QLabel *lSearch = nullptr;
    QLineEdit *edSearch = nullptr;
    QLabel *lHint = nullptr;
    TqmtButtons *btnsBno = nullptr;
    TqmtGrid *qmtBno = nullptr;
    QWidget *pnlStart = nullptr;
    BrowserView *wbBno = nullptr;
    AdvertBanner *banner = nullptr;
    QWidget *pnlNote = nullptr;
    QToolButton *imgNoteClose = nullptr;
    QFrame *pnlSuggest = nullptr;
    QLabel *lSuggest = nullptr;
    QTimer *tmrSearch = nullptr;
    QTimer *tmrStartPage = nullptr;
    QTimer *tmrNote = nullptr;
    ActionList *actions = nullptr;
    Query qBno;

    // Questions and messages go through these (message boxes unless replaced).
    static std::function<bool(const QString &question)> &askHook();
    static std::function<void(const QString &message)> &messageHook();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildGrid();
    void onTextChanged();
    void onSearchTick();
    void showResults();
    void offerSuggestions(const QString &text);
    void hideSuggestions();
    void onRowChanged();
    void onNoteTick();
    // The start-up hint: its place beside the search field, and where it
    // stands (or whether it fits) once it has slid in.
    int hintTarget() const;
    void placeHint();
    void showKnowledge(bno::Action action, const DiagnosisRow &row);
    void showNoDiagnosisInformation();
    void showIndex(bno::Action action);
    void paintCell(QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index);
    QString hintAt(const QModelIndex &index) const;
    QString headerHintAt(int column) const;

    Database *m_db;
    bool m_msd;
    // The connection has the dictionary's search keys (narrowed searches).
    bool m_narrowed = false;
    DocumentFolders m_folders;
    BnoHooks m_hooks;
    bno::QuietPeriod m_quiet;
    QElapsedTimer m_clock;
    // Painting: the icons keyed once, the texts laid out once, the document
    // kind of every grid column and the source column of GYAKORI (-2 until
    // looked up for the rows shown).
    QHash<int, QPixmap> m_icons;
    CellTextCache m_texts;
    QVector<bno::Document> m_columnKinds;
    int m_gyakoriColumn = -2;
    int m_mouseColumn = -1;
    bool m_noteClosed = false;
    std::shared_ptr<const bno::Suggestions> m_suggestions;
    std::future<std::shared_ptr<const bno::Suggestions>> m_pendingSuggestions;
    std::shared_ptr<std::atomic<bool>> m_cancelSuggestions;
    QVector<bno::Suggestion> m_offered;
    bool m_hintShown = false;
    QPointer<TmoveControl> m_hintSlide;
    bool m_noteShownOnce = false;
};

} // namespace tavrex
