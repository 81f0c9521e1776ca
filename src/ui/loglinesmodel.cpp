/*
 * Keeps a log's text with the spans of its shown lines and cuts a row's text out only when asked;
 * setLines and setRowSize both go through a model reset, so the view drops and reads again every
 * row and its size.
 */
#include "loglinesmodel.h"

LogLinesModel::LogLinesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void LogLinesModel::setLines(const QString &text, QVector<LogLineSpan> lines, QSize rowSize)
{
    beginResetModel();
    m_text = text;
    m_lines = std::move(lines);
    m_rowSize = rowSize;
    endResetModel();
}

void LogLinesModel::setRowSize(QSize rowSize)
{
    if (rowSize == m_rowSize)
        return;
    // The view measures its rows again on a reset.
    beginResetModel();
    m_rowSize = rowSize;
    endResetModel();
}

QString LogLinesModel::lineText(int row) const
{
    // A row outside the spans gives an empty text rather than reading past them.
    if (row < 0 || row >= m_lines.size())
        return QString();
    const LogLineSpan &line = m_lines.at(row);
    return m_text.mid(line.start, line.length);
}

int LogLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return lineText(index.row());
    case Qt::SizeHintRole:
        // An invalid size, as clearLines sets, gives no hint and leaves the row to the delegate's
        // own measure.
        return m_rowSize.isValid() ? QVariant(m_rowSize) : QVariant();
    default:
        return QVariant();
    }
}
