#ifndef LOGVIEWERSUPPORT_H
#define LOGVIEWERSUPPORT_H

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QString>
#include <QWidget>

// The log viewer's lines as it shows them, one line feed between two lines:
// the text a plain text view of the same lines would hold.
inline QString shownLogText(const QWidget &dialog)
{
    const auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("textEdit_Log"));
    if (!view || !view->model())
        return QStringLiteral("(no log view)");
    const QAbstractItemModel *model = view->model();
    QString text(QLatin1String(""));
    for (int row = 0; row < model->rowCount(); ++row) {
        if (row > 0)
            text += QLatin1Char('\n');
        text += model->data(model->index(row, 0)).toString();
    }
    return text;
}

#endif
