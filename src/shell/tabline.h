#pragma once
// The text form and the arithmetic of the picture tab bar: one definition line
// per tab, the horizontal layout of the tabs and the hit test. No drawing here.
#include <QPoint>
#include <QString>
#include <QVector>
#include <cmath>
#include <optional>

namespace tavrex {

// One definition line: caption|picture|page or action|separator flag|action.
struct TabLine {
    QString caption;      // without the badge part
    QString badge;        // the text written between "{" and "}" in the caption
    QString picture;      // picture name; "active_"/"passive_" are put before it
    QString target;       // page panel name, also tried as action name
    bool separator = false;
    QString actionName;   // field 5 (empty when the line has fewer fields)
    int fieldCount = 0;
};

// Parses one line. A line with fewer than two fields gives no tab.
std::optional<TabLine> parseTabLine(const QString &line);

// Cuts the part between the first "{" and the following "}" out of a caption.
// Returns the caption without it and puts the inner text into badge.
QString splitBadge(const QString &caption, QString *badge);

// Placement settings of a bar (pixels).
struct TabBarMetrics {
    int stripTop = 0;
    int textMargin = 8;
    int captionTop = 66;
    int extraWidth = 0;
    int overhang = 0;
    int pictureTop = 16;
    int separatorX = 4;
    int separatorY = 4;
};

// What the layout needs to know of a tab.
struct TabMeasure {
    int iconWidth = 0;     // width of the active picture (0 without picture)
    int captionWidth = 0;  // width of the caption in the bar's font
    bool separator = false;
};

struct TabSpan {
    int left = 0;
    int right = 0;
};

// Tab i: width = max(icon, caption + 2 margin) + 2 extra; left(0) = 0;
// left(i) = right(i-1) + 1 (+ separator width + separator x after a separator).
QVector<TabSpan> layoutTabs(const QVector<TabMeasure> &tabs, int separatorWidth, const TabBarMetrics &m);

// Index of the tab under p: inside the strip (stripTop < y < stripTop + stripHeight)
// the last tab with left <= x <= right; anywhere else the active tab.
int hitTab(const QVector<TabSpan> &spans, QPoint p, int stripTop, int stripHeight, int activeIndex);

// x of a picture or caption of the given width centred on a tab.
int centredX(const TabSpan &span, int extraWidth, int itemWidth);

// Grey value used for the icons of disabled tabs.
inline int greyValue(int r, int g, int b)
{
    return qBound(0, int(std::lround(0.3 * r + 0.6 * g + 0.1 * b)), 255);
}

} // namespace tavrex
