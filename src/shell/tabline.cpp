/*
 * Parses pipe-separated tab lines and does the arithmetic of a tab strip. It lifts a {badge} out
 * of a caption, places tabs left to right from their measured widths, maps a point to a tab, and
 * centres an item in a tab's span.
 */
#include "shell/tabline.h"

#include <QStringList>

namespace tavrex {

QString splitBadge(const QString &caption, QString *badge)
{
    if (badge)
        badge->clear();
    const int open = caption.indexOf(QLatin1Char('{'));
    if (open < 0)
        return caption;
    const int close = caption.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0)
        return caption;
    if (badge)
        *badge = caption.mid(open + 1, close - open - 1);
    // Example: "Mail{3} box" gives the badge "3" and the caption "Mail box"; a "{" without a later
    // "}" leaves the caption whole.
    return caption.left(open) + caption.mid(close + 1);
}

std::optional<TabLine> parseTabLine(const QString &line)
{
    QString text = line;
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Fields in order: caption, picture, target, "T" for a separator after the tab, and action
    // name; fewer than two fields is no tab line.
    const QStringList f = text.split(QLatin1Char('|'));
    if (f.size() < 2)
        return std::nullopt;
    TabLine t;
    t.fieldCount = int(f.size());
    t.caption = splitBadge(f.at(0), &t.badge);
    t.picture = f.at(1);
    if (f.size() > 2)
        t.target = f.at(2);
    t.separator = f.size() > 3 && f.at(3) == QLatin1String("T");
    if (f.size() > 4)
        t.actionName = f.at(4);
    return t;
}

QVector<TabSpan> layoutTabs(const QVector<TabMeasure> &tabs, int separatorWidth, const TabBarMetrics &m)
{
    QVector<TabSpan> spans;
    spans.reserve(tabs.size());
    for (int i = 0; i < tabs.size(); ++i) {
        const TabMeasure &t = tabs.at(i);
        const int width = qMax(t.iconWidth, t.captionWidth + 2 * m.textMargin) + 2 * m.extraWidth;
        TabSpan s;
        if (i > 0) {
            // Tabs sit one pixel apart, plus the separator gap after a separator tab; a first tab
            // 50 wide spans 0 to 50, and the next starts at 51.
            s.left = spans.last().right + 1;
            if (tabs.at(i - 1).separator)
                s.left += separatorWidth + m.separatorX;
        }
        s.right = s.left + width;
        spans.append(s);
    }
    return spans;
}

int hitTab(const QVector<TabSpan> &spans, QPoint p, int stripTop, int stripHeight, int activeIndex)
{
    // The strip's edge rows and points between tabs both fall back to activeIndex; if spans
    // overlap, the later tab wins.
    if (p.y() > stripTop && p.y() < stripTop + stripHeight) {
        int hit = -1;
        for (int i = 0; i < spans.size(); ++i)
            if (spans.at(i).left <= p.x() && p.x() <= spans.at(i).right)
                hit = i;
        if (hit >= 0)
            return hit;
    }
    return activeIndex;
}

int centredX(const TabSpan &span, int extraWidth, int itemWidth)
{
    return span.left + (span.right - span.left) / 2 + extraWidth / 2 - itemWidth / 2;
}

} // namespace tavrex
