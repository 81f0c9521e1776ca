#include "elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include "pathform.h"

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, Content content, QWidget *parent)
    : QLabel(parent)
    , m_mode(mode)
    , m_content(content)
{
    setTextFormat(Qt::PlainText);
}

QRect ElidedLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString ElidedLabel::wholeText(const QString &text) const
{
    return m_content == Path ? PathForm::escaped(text) : text;
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(wholeText(text()), m_mode, textRect().width());
}

bool ElidedLabel::isElided() const
{
    return shownText() != wholeText(text());
}

namespace {

// The most lines a tool tip takes; a longer text is cut in the middle.
const int TipLines = 10;

// text in lines of at most width pixels, cut anywhere (a path has few
// spaces).
QStringList wrapped(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString line;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString unit = text.mid(i, n);
        const int w = metrics.horizontalAdvance(unit);
        if (!line.isEmpty() && used + w > width) {
            lines << line;
            line.clear();
            used = 0;
        }
        line += unit;
        used += w;
        i += n;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QString ElidedLabel::shownToolTip() const
{
    QString tip = toolTip();
    if (tip.isEmpty() && isElided())
        tip = text();
    if (tip.isEmpty())
        return tip;
    // A tip wider than the screen cannot be read, nor, beyond 32,767 pixels,
    // shown at all (an X server refuses such a window): the text goes on
    // lines that fit the screen, and a text longer than those lines hold is
    // cut in the middle; the run log holds a path whole.
    const QFontMetrics metrics(QToolTip::font());
    const QScreen *where = screen();
    const int screenRoom = where ? where->availableGeometry().width() * 9 / 10 : 640;
    const int room = qMax(metrics.averageCharWidth() * 20, qMin(screenRoom, metrics.averageCharWidth() * 80));
    QStringList lines;
    for (const QString &paragraph : wholeText(tip).split(QLatin1Char('\n')))
        lines += wrapped(paragraph, metrics, room);
    if (lines.size() > TipLines) {
        QString cut = lines.join(QString());
        cut = metrics.elidedText(cut, Qt::ElideMiddle, (TipLines - 1) * room);
        lines = wrapped(cut, metrics, room);
    }
    return lines.join(QLatin1Char('\n'));
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = shownToolTip();
        if (tip.isEmpty()) {
            event->ignore();
            return true;
        }
        // Shown as plain text: a name such as "<b>x" is no markup.
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap), this);
        return true;
    }
    return QLabel::event(event);
}
