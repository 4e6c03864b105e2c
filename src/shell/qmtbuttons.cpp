/*
 * TqmtButtons draws a picture tab bar into an off-screen image and only copies that image to the
 * screen when painting. build parses the definition lines with parseTabLine, loads the strip and
 * tab pictures from the picture folder, finds each tab's page among the parent's direct children
 * and its action in the action list, places the tabs with layoutTabs, and then calls redraw. Mouse
 * moves in hover mode change the active tab. A left-button release goes through click, which runs
 * a direct action, runs the hovered tab's action, or in tab mode rebuilds with the clicked tab
 * active. The folder, the action list and the lines must be set before build.
 */
#include "shell/qmtbuttons.h"

#include "core/appdirs.h"
#include "shell/actionlist.h"
#include "shell/cellpainting.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace tavrex {

TqmtButtons *TqmtButtons::createTiles(QWidget *parent, ActionList *actions, const QStringList &lines,
                                      int activeIndex)
{
    // Registers one action per line from its third and first '|' fields, so that build can look
    // the actions up by name.
    for (const QString &line : lines)
        actions->createAction(line.section(QLatin1Char('|'), 2, 2), line.section(QLatin1Char('|'), 0, 0));
    auto *tiles = new TqmtButtons(parent);
    tiles->setPictureFolder(programDir() + QStringLiteral("res/"));
    tiles->setActionList(actions);
    tiles->setHoverMode(true);
    tiles->setLines(lines);
    // build comes last because it needs the picture folder, the action list and the lines already
    // set.
    tiles->build(activeIndex);
    return tiles;
}

TqmtButtons::TqmtButtons(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    // paintEvent fills the whole widget itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TqmtButtons::setLinesText(const QString &text)
{
    QString t = text;
    // Windows line ends are turned into '\n' so that no line keeps a trailing '\r'. A final
    // newline leaves an empty last line, which build skips whenever parseTabLine rejects it.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = t.split(QLatin1Char('\n'));
}

void TqmtButtons::setPictureFolder(const QString &folder)
{
    m_pictureFolder = folder;
}

QString TqmtButtons::picturePath(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(folder);
    const QString direct = dir.filePath(name);
    if (QFileInfo(direct).isFile())
        return direct;
    // For example, if "left.bmp" is missing, the code tries "left.png" in the same folder; the
    // last four characters of the name are replaced.
    if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) {
        const QString png = dir.filePath(name.left(name.size() - 4) + QStringLiteral(".png"));
        if (QFileInfo(png).isFile())
            return png;
    }
    return {};
}

QImage TqmtButtons::loadPicture(const QString &name) const
{
    const QString path = picturePath(m_pictureFolder, name);
    if (path.isEmpty())
        return {};
    // A missing picture gives a null image. Its width of 0 is still used by the layout and by
    // stripHeight.
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

int TqmtButtons::stripHeight() const
{
    // The height of the left strip picture sets the bar height: a picture 40 pixels tall with
    // stripTop 5 gives 45.
    if (!m_left.isNull())
        return m_left.height() + m_metrics.stripTop;
    // Without strip pictures the bar is as tall as its captions need.
    return m_metrics.stripTop + m_metrics.captionTop + fontMetrics().height() + 4;
}

QSize TqmtButtons::sizeHint() const
{
    // The bar's width is the right edge of the last tab plus the overhang and the extra width.
    // With no tabs it is 100.
    const int w = m_tabs.isEmpty() ? 100 : m_tabs.last().right + m_metrics.overhang + m_metrics.extraWidth;
    return {w, stripHeight()};
}

void TqmtButtons::build(int activeIndex)
{
    m_left = loadPicture(QStringLiteral("left.bmp"));
    m_top = loadPicture(QStringLiteral("top.bmp"));
    m_right = loadPicture(QStringLiteral("right.bmp"));
    m_separator = loadPicture(QStringLiteral("separator.bmp"));

    // The flags are saved by position before the tabs are cleared. Tabs beyond the old count keep
    // the defaults: enabled, and no direct action.
    QVector<bool> enabled;
    QVector<bool> direct;
    for (const TqmtTab &t : m_tabs) {
        enabled.append(t.enabled);
        direct.append(t.directAction);
    }
    m_tabs.clear();
    QVector<TabMeasure> measures;
    const QFontMetrics fm = fontMetrics();
    QWidget *owner = parentWidget();
    for (const QString &line : m_lines) {
        const std::optional<TabLine> parsed = parseTabLine(line);
        if (!parsed)
            continue;
        TqmtTab tab;
        tab.caption = parsed->caption;
        tab.badge = parsed->badge;
        tab.separator = parsed->separator;
        tab.activePicture = loadPicture(QStringLiteral("active_") + parsed->picture);
        tab.passivePicture = loadPicture(QStringLiteral("passive_") + parsed->picture);
        // Only a direct child of the parent with the target's object name counts as the page, so a
        // widget nested deeper is not found.
        if (owner && !parsed->target.isEmpty()) {
            tab.page = owner->findChild<QWidget *>(parsed->target, Qt::FindDirectChildrenOnly);
            tab.hasPage = tab.page != nullptr;
        }
        if (m_actions) {
            // The action is looked up by the target name first. Only lines with at least five
            // fields fall back to their action name.
            tab.action = m_actions->action(parsed->target);
            if (!tab.action && parsed->fieldCount >= 5)
                tab.action = m_actions->action(parsed->actionName);
        }
        const int i = int(m_tabs.size());
        // A rebuild keeps what the callers switched on the tabs.
        if (i < enabled.size()) {
            tab.enabled = enabled.at(i);
            tab.directAction = direct.at(i);
        }
        measures.append({tab.activePicture.width(), fm.horizontalAdvance(tab.caption), tab.separator});
        m_tabs.append(tab);
    }
    const QVector<TabSpan> spans = layoutTabs(measures, m_separator.width(), m_metrics);
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i].left = spans.at(i).left;
        m_tabs[i].right = spans.at(i).right;
    }
    // activeIndex is not range-checked. An index with no tab leaves every page hidden, and
    // pageActivated is not emitted.
    m_active = activeIndex;
    setMinimumHeight(stripHeight());
    updateGeometry();
    redraw();

    QWidget *activePage = nullptr;
    // Tabs without a page are skipped. The page of every other tab is hidden.
    for (int i = 0; i < m_tabs.size(); ++i) {
        const TqmtTab &t = m_tabs.at(i);
        if (!t.page)
            continue;
        if (i == m_active)
            activePage = t.page;
        else
            t.page->setVisible(false);
    }
    if (activePage) {
        activePage->setVisible(true);
        emit pageActivated(activePage);
    }
    emit changed();
}

void TqmtButtons::setTabEnabled(int index, bool value, bool all)
{
    // With all set, every tab gets the value and index is ignored. An out-of-range index alone
    // changes nothing.
    for (int i = 0; i < m_tabs.size(); ++i)
        if (all || i == index)
            m_tabs[i].enabled = value;
    redraw();
}

void TqmtButtons::setDirectAction(int index, bool value)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs[index].directAction = value;
}

int TqmtButtons::tabAt(QPoint p) const
{
    QVector<TabSpan> spans;
    for (const TqmtTab &t : m_tabs)
        spans.append({t.left, t.right});
    // The hit height is the height of the right strip picture. Without that picture it is the
    // strip height below stripTop.
    const int h = m_right.isNull() ? stripHeight() - m_metrics.stripTop : m_right.height();
    // The active index is passed as the result for points that hit no tab, so the caller must
    // range-check it.
    return hitTab(spans, p, m_metrics.stripTop, h, m_active);
}

void TqmtButtons::runAction(int index) const
{
    if (index < 0 || index >= m_tabs.size())
        return;
    if (QAction *a = m_tabs.at(index).action)
        a->trigger();
}

void TqmtButtons::clickAt(QPoint p)
{
    m_mouse = p;
    click();
}

void TqmtButtons::click()
{
    const int hit = tabAt(m_mouse);
    if (hit < 0 || hit >= m_tabs.size())
        return;
    const TqmtTab &tab = m_tabs.at(hit);
    // A direct-action tab runs its action without becoming active, even when it is disabled.
    if (tab.directAction) {
        runAction(hit);
        return;
    }
    // In hover mode a disabled tab is still highlighted, but its action does not run.
    if (m_hoverMode) {
        m_active = hit;
        redraw();
        if (tab.enabled)
            runAction(hit);
        return;
    }
    // In tab mode a click on the already active tab does nothing.
    if (hit == m_active)
        return;
    m_previous = m_active;
    // A full rebuild reloads the pictures, looks the pages and actions up again, and shows the
    // page of the new tab.
    build(hit);
    // value gives a default tab if the rebuild left fewer tabs. runAction then stops at its range
    // check.
    if (m_tabs.value(hit).enabled)
        runAction(hit);
}

void TqmtButtons::redraw()
{
    const int lastRight = m_tabs.isEmpty() ? 0 : m_tabs.last().right;
    const int stripBottom = stripHeight();
    // The image is at least as large as the widget and as the tabs, with one spare pixel of width.
    const int w = qMax(width(), lastRight + m_metrics.overhang + m_metrics.extraWidth + 1);
    const int h = qMax(height(), stripBottom);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(QPoint(0, m_metrics.stripTop),
                     QPoint(lastRight + m_metrics.overhang + m_metrics.extraWidth, stripBottom)),
               Qt::white);
    p.setFont(font());
    const QFontMetrics fm = fontMetrics();
    QFont badgeFont = font();
    // The badge font is 2 points smaller and bold, but never below 6 points: 9 becomes 7, and 7
    // becomes 6.
    badgeFont.setPointSizeF(qMax(6.0, badgeFont.pointSizeF() - 2));
    badgeFont.setBold(true);
    const QFontMetrics bfm(badgeFont);
    const int top = m_metrics.stripTop;

    for (int i = 0; i < m_tabs.size(); ++i) {
        const TqmtTab &t = m_tabs.at(i);
        const bool active = i == m_active;
        // The strip background is drawn only behind the active tab, and only if that tab has a
        // page. It is made of a start piece, the top picture tiled up to the end, and the right
        // cap.
        if (active && t.hasPage) {
            int x = qMax(0, t.left - m_metrics.overhang);
            // The first tab starts with the top picture unless m_firstTabLeftPicture is set.
            const QImage &first = (i == 0 && !m_firstTabLeftPicture) ? m_top : m_left;
            // x moves on by what drawTransparent returns, less 2 pixels when there was a picture,
            // so the tiled top overlaps the start piece.
            x += drawTransparent(p, first, m_transparent, x, top) - (first.isNull() ? 0 : 2);
            const int end = t.right - m_metrics.extraWidth;
            if (!m_top.isNull()) {
                while (x < end) {
                    // The last tile is cropped: a top picture 10 wide from x 0 to end 25 gives
                    // pieces of 10, 10 and 5.
                    const int piece = qMin(m_top.width(), end - x);
                    drawTransparent(p, m_top.copy(0, 0, piece, m_top.height()), m_transparent, x, top);
                    x += piece;
                }
            }
            // The cap goes at the end, or further right when the start piece already reached past
            // it.
            drawTransparent(p, m_right, m_transparent, qMax(x, end), top);
        }
        const QImage &icon = active ? t.activePicture : t.passivePicture;
        if (!icon.isNull()) {
            // A disabled tab's picture is drawn through greyImage.
            const QImage shown = t.enabled ? icon : greyImage(icon);
            drawTransparent(p, shown, m_transparent, centredX({t.left, t.right}, m_metrics.extraWidth, icon.width()),
                            top + m_metrics.pictureTop);
        }
        const int cw = fm.horizontalAdvance(t.caption);
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(QRect(centredX({t.left, t.right}, m_metrics.extraWidth, cw), top + m_metrics.captionTop, cw + 1,
                         fm.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.caption);
        if (!t.badge.isEmpty()) {
            const int bw = bfm.horizontalAdvance(t.badge);
            p.setFont(badgeFont);
            p.setPen(QColor(0xb0, 0x1e, 0x23));
            // The badge is right-aligned at the tab's right edge, 3 pixels below the strip top.
            p.drawText(QRect(t.right - bw - 1, top + 3, bw + 1, bfm.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.badge);
        }
        if (t.separator)
            drawTransparent(p, m_separator, m_transparent, t.right + m_metrics.separatorX,
                            top + m_metrics.separatorY);
    }
    p.end();
    m_image = img;
    // Drawing happens only here. paintEvent merely copies m_image.
    update();
}

void TqmtButtons::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The white fill covers any part of the widget that the image does not reach.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_image);
}

void TqmtButtons::mouseMoveEvent(QMouseEvent *event)
{
    m_mouse = event->position().toPoint();
    if (m_hoverMode && !m_tabs.isEmpty()) {
        const int hit = tabAt(m_mouse);
        // The bar redraws only when the hovered tab changes. Out-of-range results from tabAt are
        // ignored.
        if (hit != m_active && hit >= 0 && hit < m_tabs.size()) {
            m_active = hit;
            redraw();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TqmtButtons::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget is not a click, so dragging off the bar cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clickAt(event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void TqmtButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize redraws so the image grows with the widget. The redraw is skipped while nothing has
    // been built or drawn.
    if (!m_tabs.isEmpty() || !m_image.isNull())
        redraw();
}

TqmtButtons *TqmtButtons::createHoverBar(ActionList *actions, QWidget *parent)
{
    // Captions sit 60 pixels below the strip top and pictures 8 below it. The bar does not call
    // build here, so the caller sets the lines and builds.
    TabBarMetrics m;
    m.stripTop = 0;
    m.textMargin = 8;
    m.captionTop = 60;
    m.extraWidth = 0;
    m.overhang = 0;
    m.pictureTop = 8;
    m.separatorX = 4;
    m.separatorY = 4;
    auto *bar = new TqmtButtons(parent);
    bar->setPictureFolder(programDir() + QStringLiteral("res/"));
    bar->setTransparentColour(Qt::white);
    bar->setActionList(actions);
    bar->setHoverMode(true);
    bar->setMetrics(m);
    return bar;
}

} // namespace tavrex
