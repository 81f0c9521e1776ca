#ifndef LOGLINESMODEL_H
#define LOGLINESMODEL_H

#include <QAbstractListModel>
#include <QSize>
#include <QString>
#include <QVector>

#include "logerrors.h"

// The lines of a log as rows of a list, each read from the log's text only
// when the view asks for it: a log of a million lines costs its text and a
// few words a line, whatever is shown of it.
class LogLinesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit LogLinesModel(QObject *parent = nullptr);

    // Shows `lines` of `text` (the text is shared, not copied), each row
    // taking `rowSize`.
    void setLines(const QString &text, QVector<LogLineSpan> lines, QSize rowSize);
    // The size every row takes.
    void setRowSize(QSize rowSize);
    QSize rowSize() const { return m_rowSize; }

    const QString &text() const { return m_text; }
    const QVector<LogLineSpan> &lines() const { return m_lines; }
    QString lineText(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString m_text;
    QVector<LogLineSpan> m_lines;
    QSize m_rowSize;
};

#endif
