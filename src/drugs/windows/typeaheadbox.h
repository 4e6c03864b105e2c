#pragma once
// The search box of a lookup window with its type-ahead panel: the label,
// the box leGYNev, the drop-down and clear buttons, and the panel
// pnlDrugFilterResults floating under the box (the entry list leGynev2, or
// when nothing matches the no-match text, the "Erre gondolt?" suggestions
// and the web-search and type-again links). It wires itself to a DrugSearch
// (or a search built on it) through the search's hooks; the drug window and
// the product catalogue each hold one.
#include "drugs/drugsearch.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QStyledItemDelegate>

#include <functional>

class QBoxLayout;
class QFrame;
class QTimer;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace tavrex {

class TqmtButtons;

// The type-ahead entries as a list model (display name; type in UserRole).
class TypeAheadModel : public QAbstractListModel {
public:
    explicit TypeAheadModel(const DrugSearch *search, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_search(search)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const DrugSearch *m_search;
};

// Entries drawn with their type icon and name; the selected one on #F5F5FF.
class TypeAheadDelegate : public QStyledItemDelegate {
public:
    explicit TypeAheadDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void setIcon(int itemType, const QImage &image) { m_icons.insert(itemType, image); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QHash<int, QImage> m_icons;
};

class TypeAheadBox : public QObject {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 16;
    static constexpr int MaxVisibleItems = 21;
    static constexpr int MinPanelWidth = 210;
    static constexpr int NoMatchPanelHeight = 153;

    // The window's own words.
    struct Texts {
        QString label;        // beside the box
        QString emptyBox;     // no-match panel, the box is empty
        QString noMatch;      // no-match panel, nothing matches the text
        QString webSearchEnd; // "Kattintson ide " + "ha a fent beírt névvel" + this
        QString typeAgainEnd; // "Kattintson ide majd írja be a keresett " + this
    };

    // Puts the search row into row and the panel into host (the window's
    // panel); icons by item type from the program's "res" folder.
    TypeAheadBox(DrugSearch &search, QWidget *host, QBoxLayout *row, const Texts &texts,
                 const QHash<int, QString> &iconFiles, QObject *parent = nullptr);

    // Sets the search's hooks of the box (text set, list filled or
    // cleared, hide).
    void attach();
    // Panel height for n entries (n = 0: the no-match panel).
    static int panelHeight(int count);
    // The panel's width for a list: the widest name of the first screen of
    // entries and of at most WidthSample more spread over the rest, never of
    // every entry (one letter lists tens of thousands), with the icon, gaps
    // and scroll bar beside it; at least MinPanelWidth.
    static constexpr int WidthSample = 64;
    static int panelWidth(const QVector<TypeAheadEntry> &entries, const std::function<int(const QString &)> &textWidth);
    // The pictures of the drug dictionary's entry types (pill, molecule,
    // aid, aid group).
    static QHash<int, QString> drugIcons();
    // The hint shown while the box is empty: text on pale yellow with a
    // close button that calls closed and hides the hint. Starts hidden.
    static QFrame *createEmptyBoxHint(QWidget *host, const QString &text, std::function<void()> closed);
    // The drug window's words of the box and its hint; the catalogue uses
    // them too, with a label of its own.
    static Texts drugTexts();
    static QString emptyBoxHintText();
    static QString webSearchCaption();
    // One tick of the empty-box hint while it may show: the first places it
    // 100 pixels below the page area's top and sets the timer to 50 ms; each
    // further tick raises it 5 pixels until it stands just below the box, in
    // the tile row right of the last tile. Where that row has no room for it,
    // it does not rise (it would cover the tiles or the banner strip).
    static void riseEmptyBoxHint(QWidget *hint, QTimer *timer, bool *shown, QWidget *pageArea, QWidget *box,
                                 QWidget *host, const TqmtButtons *tiles = nullptr);

    // Sizes and shows the panel for the current entries; hides it.
    void showPanel();
    void hidePanel();

    QLabel *lSearch = nullptr;
    QLineEdit *leGYNev = nullptr;
    QToolButton *Image7 = nullptr;
    QToolButton *imgDelDrug = nullptr;
    QFrame *pnlDrugFilterResults = nullptr;
    QListView *leGynev2 = nullptr;
    QLabel *lNoMatch = nullptr;
    QLabel *lSuggest = nullptr;
    QLabel *lWebSearch = nullptr;
    QLabel *lTypeAgain = nullptr;

signals:
    // The web-search link of the no-match panel.
    void webSearchClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel(const QHash<int, QString> &iconFiles);
    void place();
    void accept();

    DrugSearch &m_search;
    QWidget *m_host;
    Texts m_texts;
    TypeAheadModel *m_model = nullptr;
    TypeAheadDelegate *m_delegate = nullptr;
    int m_panelWidth = MinPanelWidth;
};

} // namespace tavrex
