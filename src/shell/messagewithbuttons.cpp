/*
 * Builds a fixed-size message dialog by hand: an optional icon chosen by the message kind, the
 * message text unwrapped beside it, and a row of buttons below laid out by layoutMessageButtons.
 * Each button carries its standard-button value, and clicking it ends the dialog with that value,
 * which messageWithButtons turns back into a StandardButton.
 */
#include "shell/messagewithbuttons.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace tavrex {

namespace {
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 25;
constexpr int margin = 15;

// Gives captions for buttons the caller supplies no text for; any unlisted button is labelled OK.
QString standardText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Yes: return QObject::tr("&Igen");
    case QMessageBox::No: return QObject::tr("&Nem");
    case QMessageBox::Ok: return QObject::tr("OK");
    case QMessageBox::Cancel: return QObject::tr("Mégsem");
    case QMessageBox::Abort: return QObject::tr("&Megszakítás");
    case QMessageBox::Retry: return QObject::tr("Ú&jra");
    case QMessageBox::Ignore: return QObject::tr("&Kihagyás");
    case QMessageBox::YesToAll: return QObject::tr("Igen, &mindre");
    case QMessageBox::NoToAll: return QObject::tr("N&em, mindre");
    case QMessageBox::Help: return QObject::tr("&Súgó");
    default: return QObject::tr("OK");
    }
}

// Any kind not listed maps to SP_CustomBase; createMessageWithButtons shows no icon at all for
// Custom.
QStyle::StandardPixmap kindIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageKind::Error: return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information: return QStyle::SP_MessageBoxInformation;
    case MessageKind::Confirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;
    }
}
} // namespace

// Buttons run left to right from the margin with 5-pixel gaps, and a button widens to its caption
// plus 10 when the caption would leave less than 5 pixels free. Example: width 75 and caption 80
// give width 90, and the next button starts at 15 + 90 + 5 = 110. A missing caption width counts
// as 0.
QVector<QRect> layoutMessageButtons(const QVector<QSize> &buttonSizes, const QVector<int> &captionWidths, int top)
{
    QVector<QRect> out;
    int left = margin;
    for (int i = 0; i < buttonSizes.size(); ++i) {
        int width = buttonSizes.at(i).width();
        const int caption = captionWidths.value(i, 0);
        if (caption > width - 5)
            width = caption + 10;
        out.append(QRect(left, top, width, buttonSizes.at(i).height()));
        left += width + 5;
    }
    return out;
}

QString messageCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QObject::tr("Figyelmeztetés");
    case MessageKind::Error: return QObject::tr("Hiba");
    case MessageKind::Information: return QObject::tr("Információ");
    case MessageKind::Confirmation: return QObject::tr("Válasszon");
    default: return QApplication::applicationDisplayName();
    }
}

QDialog *createMessageWithButtons(const QString &message, MessageKind kind,
                                  const QList<QMessageBox::StandardButton> &buttons, const QStringList &captions,
                                  QWidget *parent)
{
    auto *dlg = new QDialog(parent);
    dlg->setWindowTitle(messageCaption(kind));
    int textLeft = margin;
    int contentHeight = 0;
    if (kind != MessageKind::Custom) {
        auto *icon = new QLabel(dlg);
        icon->setPixmap(dlg->style()->standardIcon(kindIcon(kind)).pixmap(32, 32));
        icon->setGeometry(margin, margin, 32, 32);
        textLeft = margin + 32 + 12;
        contentHeight = 32;
    }
    auto *text = new QLabel(message, dlg);
    text->setWordWrap(false);
    text->adjustSize();
    // A text shorter than the 32-pixel icon is centred on it; a taller text starts at the margin.
    text->move(textLeft, margin + qMax(0, (contentHeight - text->height()) / 2));
    contentHeight = qMax(contentHeight, text->height());

    QVector<QSize> sizes;
    QVector<int> captionWidths;
    QList<QPushButton *> made;
    for (int i = 0; i < buttons.size(); ++i) {
        // Captions match buttons by index; buttons past the end of the caption list get the
        // standard text.
        auto *b = new QPushButton(i < captions.size() ? captions.at(i) : standardText(buttons.at(i)), dlg);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->setProperty("modalResult", int(buttons.at(i)));
        made.append(b);
        sizes.append(QSize(buttonWidth, buttonHeight));
        captionWidths.append(b->fontMetrics().horizontalAdvance(b->text()));
        // done() makes exec return the button's standard-button value.
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, b] { dlg->done(b->property("modalResult").toInt()); });
    }
    // Buttons start 16 pixels below the taller of the icon and the text.
    const int top = margin + contentHeight + 16;
    const QVector<QRect> rects = layoutMessageButtons(sizes, captionWidths, top);
    // The dialog's width follows whichever reaches further right, the text or the last button.
    int right = textLeft + text->width();
    for (int i = 0; i < made.size(); ++i) {
        made.at(i)->setGeometry(rects.at(i));
        right = qMax(right, rects.at(i).right());
    }
    if (!made.isEmpty())
        made.first()->setDefault(true);
    dlg->setFixedSize(right + margin, top + buttonHeight + margin);
    return dlg;
}

QMessageBox::StandardButton messageWithButtons(const QString &message, MessageKind kind,
                                               const QList<QMessageBox::StandardButton> &buttons,
                                               const QStringList &captions, QWidget *parent)
{
    QDialog *dlg = createMessageWithButtons(message, kind, buttons, captions, parent);
    // Closing without a button returns 0, and any result of 0 or less becomes NoButton.
    const int result = dlg->exec();
    delete dlg;
    return result <= 0 ? QMessageBox::NoButton : QMessageBox::StandardButton(result);
}

} // namespace tavrex
