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

    const QRect frame = mainWindow->geometry();
    dialog->setGeometry(frame.x() + 400, frame.y(), 571, frame.height());
    dialog->setFixedSize(571, frame.height());
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));

    auto *button = new QPushButton(dialog);
    button->setObjectName(QStringLiteral("pushButton"));
    button->setGeometry(440, 340, 113, 32);
    button->setText(QCoreApplication::translate("Dialog", "OK"));
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::close);

    auto *label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(20, 20, 520, 281);
    // The text holds "<" and ">": it must never be read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text());
    return dialog;
}

} // namespace FilterHelp
