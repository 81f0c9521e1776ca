#include "logview.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

#include "loglinesmodel.h"

namespace {

// The advance of each character, measured once per character and font.
class Advances
{
public:
    explicit Advances(const QFontMetrics &metrics)
        : m_metrics(metrics)
        , m_widest(qMax(1, metrics.maxWidth()))
    {
        for (int c = 0; c < 128; ++c)
            m_ascii[c] = metrics.horizontalAdvance(QChar(c));
        // A tab reaches the next tab stop: 80 pixels apart as text is drawn
        // by default, or eight spaces.
        m_ascii['\t'] = qMax(80, 8 * metrics.horizontalAdvance(QLatin1Char(' ')));
    }

    int of(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return m_ascii[u];
        // Half of a pair: the pair counts as the widest character, once.
        if (c.isSurrogate())
            return c.isHighSurrogate() ? m_widest : 0;
        auto it = m_other.constFind(u);
        if (it == m_other.constEnd())
            it = m_other.insert(u, qMax(0, m_metrics.horizontalAdvance(c)));
        return *it;
    }

    int widest() const { return m_widest; }

private:
    const QFontMetrics &m_metrics;
    int m_widest;
    int m_ascii[128];
    QHash<char16_t, int> m_other;
};

} // namespace

LogView::LogView(QWidget *parent)
    : QListView(parent)
    , m_lines(new LogLinesModel(this))
{
    setModel(m_lines);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(false);
}

QSize LogView::rowSizeFor(const QString &text, const QVector<LogLineSpan> &lines)
{
    // Measuring every line as drawn would cost seconds on a big log: the
    // characters' own advances added up are a close upper bound (kerning
    // only brings letters closer), and cost one look-up a character.
    const QFontMetrics metrics(font());
    Advances advances(metrics);
    int widest = 0;
    for (const LogLineSpan &line : lines) {
        // A line cannot be wider than its length in the widest character.
        if (line.length * qint64(advances.widest()) <= widest)
            continue;
        int width = 0;
        const QChar *c = text.constData() + line.start;
        for (qsizetype i = 0; i < line.length; ++i)
            width += advances.of(c[i]);
        widest = qMax(widest, width);
    }
    // The row around its text, as the style draws it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const QSize sample = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    const int frame = qMax(0, sample.width() - metrics.horizontalAdvance(option.text));
    return QSize(widest + advances.widest() + frame, qMax(sample.height(), metrics.height()));
}

void LogView::showLines(const QString &text, QVector<LogLineSpan> lines)
{
    const QSize rowSize = rowSizeFor(text, lines);
    m_lines->setLines(text, std::move(lines), rowSize);
    scrollToTop();
    horizontalScrollBar()->setValue(0);
}

void LogView::clearLines()
{
    m_lines->setLines(QString(), {}, QSize());
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copySelectedLines();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    // The keys move the view, as over a text that cannot be edited; with or
    // without Ctrl, Home and End go to the first and the last line.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                        : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    // Page Up and Down, the arrows: the scroll area's own steps.
    QAbstractScrollArea::keyPressEvent(event);
}

void LogView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_lines->setRowSize(rowSizeFor(m_lines->text(), m_lines->lines()));
}

void LogView::copySelectedLines()
{
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QString text;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += m_lines->lineText(rows.at(i).row());
    }
    QApplication::clipboard()->setText(text);
}
