#pragma once
// TqmtButtons: the picture tab bar. Each definition line gives a tab with a
// caption, an active and a passive picture, a page panel of the bar's parent
// and an action. In tab mode a click makes a tab active and shows its page;
// in hover mode the tab under the mouse is active and a click runs its action.
#include "shell/actionlist.h"
#include "shell/tabline.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;

namespace tavrex {


struct TqmtTab {
    bool hasPage = false;
    QImage activePicture;
    QImage passivePicture;
    QPointer<QWidget> page;
    QPointer<QAction> action;
    QString caption;
    int left = 0;
    int right = 0;
    bool separator = false;
    bool directAction = false;
    bool enabled = true;
    QString badge;
};

class TqmtButtons : public QWidget {
    Q_OBJECT
public:
    explicit TqmtButtons(QWidget *parent = nullptr);

    // A window's tile strip: one action in actions per descriptor line
    // ("caption|...|actionName|..."), the pictures of the program's res/
    // folder, hover mode, built with tab activeIndex active.
    static TqmtButtons *createTiles(QWidget *parent, ActionList *actions, const QStringList &lines,
                                    int activeIndex);

    void setLines(const QStringList &lines) { m_lines = lines; }
    // The lines from a multi-line text (a window's hidden line list).
    void setLinesText(const QString &text);
    QStringList lines() const { return m_lines; }
    void setPictureFolder(const QString &folder);
    QString pictureFolder() const { return m_pictureFolder; }
    void setTransparentColour(const QColor &c) { m_transparent = c; }
    void setActionList(ActionList *list) { m_actions = list; }
    void setFirstTabLeftPicture(bool on) { m_firstTabLeftPicture = on; }
    void setHoverMode(bool on) { m_hoverMode = on; }
    bool hoverMode() const { return m_hoverMode; }
    void setMetrics(const TabBarMetrics &m) { m_metrics = m; }
    const TabBarMetrics &metrics() const { return m_metrics; }

    // Loads the strip pictures, rebuilds the tabs from the lines, makes the
    // given tab active, redraws, shows the active tab's page (hiding the
    // others), announces the page and the change.
    void build(int activeIndex);
    void setTabEnabled(int index, bool value, bool all = false);
    void setDirectAction(int index, bool value);

    int activeIndex() const { return m_active; }
    int previousIndex() const { return m_previous; }
    const QVector<TqmtTab> &tabs() const { return m_tabs; }
    int stripHeight() const;
    // Tab under a point of the bar (the active tab outside the tabs).
    int tabAt(QPoint p) const;
    // A click at the last mouse position.
    void clickAt(QPoint p);
    // The picture the bar shows (redrawn by build, enable and hover changes).
    const QImage &image() const { return m_image; }

    // File of a picture in a folder; a ".bmp" name that is missing is looked
    // for as ".png". Empty when neither exists.
    static QString picturePath(const QString &folder, const QString &name);
    // A button bar in hover mode as the page viewer and the print window show
    // it: pictures from programDir() + "res/" on white, tight placement.
    static TqmtButtons *createHoverBar(ActionList *actions, QWidget *parent);

    QSize sizeHint() const override;

signals:
    // After every build.
    void changed();
    // The page of the active tab became visible (its activation handler).
    void pageActivated(QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void click();
    void runAction(int index) const;
    QImage loadPicture(const QString &name) const;

    QStringList m_lines;
    QString m_pictureFolder;
    QColor m_transparent = Qt::white;
    QPointer<ActionList> m_actions;
    bool m_firstTabLeftPicture = false;
    bool m_hoverMode = false;
    TabBarMetrics m_metrics;
    int m_active = 0;
    int m_previous = -1;
    QPoint m_mouse;
    QVector<TqmtTab> m_tabs;
    QImage m_left, m_top, m_right, m_separator;
    QImage m_image;
};

} // namespace tavrex
