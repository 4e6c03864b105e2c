#pragma once
// TfrmShowSPC: the SPC viewer window. Non-modal, one per request, freed when
// closed. The chapter buttons above the page show chapters of the document
// the window received; the page view runs no script and loads nothing from
// outside the page's folder (SpcPageGuard).
#include <QWidget>

class QLabel;

namespace tavrex {

class ActionList;
class BrowserView;
class Database;
class SpcPageGuard;
class SpcViewer;
class TqmtButtons;

class TfrmShowSPC : public QWidget {
    Q_OBJECT
public:
    explicit TfrmShowSPC(QWidget *parent = nullptr);
    ~TfrmShowSPC() override;

    // A new window over parent's window, shown at once.
    static TfrmShowSPC *open(QWidget *parent = nullptr);

    // Show SPC (a whole page, "TTT" or "TTT=section"), from the web service.
    void showSPC(const QString &code);
    // The SPC of a TTT code from the local SPC database.
    void showSPCLocal(const QString &ttt, const QString &spcDatabasePath = {});

    SpcViewer *viewer() const { return m_viewer; }
    BrowserView *view() const { return wbSPC; }
    SpcPageGuard *guard() const { return m_guard; }
    TqmtButtons *chapterButtons() const { return btnsChapters; }
    ActionList *actions() const { return m_actions; }
    QLabel *hintLine() const { return lHint; }

private:
    void navigate(const QString &path);

    SpcViewer *m_viewer;
    ActionList *m_actions;
    QLabel *lTitle;
    QLabel *lHint;
    TqmtButtons *btnsChapters;
    BrowserView *wbSPC;
    SpcPageGuard *m_guard;
};

} // namespace tavrex
