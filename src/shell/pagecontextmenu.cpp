/*
 * Builds the right-click menu of a BrowserView and installs it. Each action's enabled state is
 * taken when the menu is made. Each action reaches the view through a QPointer, so it does nothing
 * once the view is gone.
 */
#include "shell/pagecontextmenu.h"

#include "shell/browserview.h"
#include "shell/frmprint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QWebEngineHistory>

namespace tavrex {

QMenu *createPageContextMenu(BrowserView *view, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pageContextMenu"));
    QPointer<BrowserView> guarded(view);

    QAction *copy = menu->addAction(QCoreApplication::translate("BrowserView", "Másolás"));
    copy->setEnabled(view->hasSelection());
    QObject::connect(copy, &QAction::triggered, view, [guarded] {
        if (guarded)
            guarded->triggerPageAction(QWebEnginePage::Copy);
    });

    // Pages of the program are files: the print window lays them out.
    const QUrl url = view->url();
    // Only an existing local regular file can be printed. The path is captured here, so the page
    // shown when the menu opened is the one printed.
    const QString file = url.isLocalFile() ? url.toLocalFile() : QString();
    QAction *print = menu->addAction(QCoreApplication::translate("BrowserView", "Nyomtatás..."));
    print->setEnabled(!file.isEmpty() && QFileInfo(file).isFile());
    QObject::connect(print, &QAction::triggered, view, [guarded, file] {
        if (guarded)
            TfrmPrint::printPage(file, guarded->window());
    });

    menu->addSeparator();
    QAction *back = menu->addAction(QCoreApplication::translate("BrowserView", "Vissza"));
    back->setEnabled(view->history()->canGoBack());
    QObject::connect(back, &QAction::triggered, view, [guarded] {
        if (guarded)
            guarded->back();
    });
    QAction *forward = menu->addAction(QCoreApplication::translate("BrowserView", "Előre"));
    forward->setEnabled(view->history()->canGoForward());
    QObject::connect(forward, &QAction::triggered, view, [guarded] {
        if (guarded)
            guarded->forward();
    });
    return menu;
}

void useReaderContextMenu(BrowserView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint &pos) {
        // A fresh menu is built for every request so its entries match the view at that moment;
        // WA_DeleteOnClose frees it once it closes, and popup does not block.
        QMenu *menu = createPageContextMenu(view, view);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->mapToGlobal(pos));
    });
}

} // namespace tavrex
