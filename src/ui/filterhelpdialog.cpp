/*
 * Provides the filter help window. text() assembles the help from separately translated lines
 * under the "MainWindow" context. create() measures that text in the dialog's font and sizes a
 * fixed-size, non-modal dialog around it, holding a plain-text label and an OK button that closes
 * it. The dialog sits 400 px right of the main window's left edge, at its top, and is at least as
 * tall as the main window.
 */
#include "filterhelpdialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace FilterHelp {

QString text()
{
    // Each piece is its own translatable text, so that catalogues can keep
    // the tab-aligned layout line by line.
    QString help;
    help += QCoreApplication::translate("MainWindow", "\nHelp for file filters of Tallowmere.\n\n");
    help += QCoreApplication::translate("MainWindow", "c\tAny character represents itself apart from those mentioned below.\n\tThus c matches the character c.\n");
    help += QCoreApplication::translate("MainWindow", "?\tMatches any single character. It is the same as \".\" in full regexps.\n");
    help += QCoreApplication::translate("MainWindow", "*\tMatches zero or more of any characters. It is the same as .* in full\n");
    help += QCoreApplication::translate("MainWindow", "\tregexps.\n");
    help += QCoreApplication::translate("MainWindow", "[...]\tSets of characters can be represented in square brackets, similar\n");
    help += QCoreApplication::translate("MainWindow", "\tto full regexps. Within the character class, like outside, backslash\n");
    help += QCoreApplication::translate("MainWindow", "\thas no special meaning.\n\n");
    help += QCoreApplication::translate("MainWindow", "1) Characters \\ / : * ? < > and | are forbidden in file name.\n");
    help += QCoreApplication::translate("MainWindow", "2) Filters like *? or ?* or ??* or ** are equivalent to * and are replaced by *\n");
    help += QCoreApplication::translate("MainWindow", "3) Filters are case insensitive.\n");
    help += QCoreApplication::translate("MainWindow", "4) Examples of filters : *.pdf, 4DFV????.jpg, *.???, ._*.*, etc.\n\n\n");
    return help;
}

QDialog *create(QWidget *mainWindow)
{
    auto *dialog = new QDialog(mainWindow);
    dialog->setWindowTitle(QStringLiteral("Tallowmere"));
    dialog->setWindowModality(Qt::NonModal);
    dialog->setEnabled(true);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    // The text's room, grown (and the dialog with it) where a large font or
    // a longer language needs more.
    const QString help = text();
    // Measured with tabs expanded inside a 10000 px square, so this is the text's natural extent
    // in the dialog's current font.
    const QSize need = dialog->fontMetrics()
                           .boundingRect(QRect(0, 0, 10000, 10000),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, help)
                           .size();
    // Width has a floor of 520 and height a floor of 281. For example, text measured at 480x300
    // gives a 520x300 rectangle at (20,20).
    const QRect textRect(20, 20, qMax(520, need.width()), qMax(281, need.height()));
    // A right margin of 31 px. With the 520 px floor, right() is 539, giving 571, the minimum. A
    // 600 px text gives right() 619 and a width of 651.
    const int width = qMax(571, textRect.right() + 1 + 31);
    // 10 px below the text, or at 340. For example, 300 px of text ends at bottom() 319, giving
    // 330, so 340 wins.
    const int buttonTop = qMax(340, textRect.bottom() + 1 + 10);

    const QRect frame = mainWindow->geometry();
    // The button's 32 px plus 10 px below it. For example, buttonTop 340 needs 382, and a taller
    // main window makes the dialog taller still.
    const int height = qMax(frame.height(), buttonTop + 32 + 10);
    dialog->setGeometry(frame.x() + 400, frame.y(), width, height);
    // Fixing the size keeps the hand-placed label and button where they were computed, since no
    // layout would move them on a resize.
    dialog->setFixedSize(width, height);
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));

    auto *button = new QPushButton(dialog);
    button->setObjectName(QStringLiteral("pushButton"));
    // Right-aligned: 131 is the 113 px button plus an 18 px margin to the right edge.
    button->setGeometry(width - 131, buttonTop, 113, 32);
    button->setText(QCoreApplication::translate("Dialog", "OK"));
    // close() only hides the dialog; deleting it is left to the caller.
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::close);

    auto *label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(textRect);
    // The text holds "<" and ">": it must never be read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(help);
    return dialog;
}

} // namespace FilterHelp
