#include "messagewidth.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

namespace MessageWidth {

void widenForText(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &line : box.informativeText().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int cap = 70 * metrics.averageCharWidth();
    // With a little room to spare: the label lays its text out in fractions
    // of a pixel.
    label->setMinimumWidth(qMin(widest, cap) + metrics.averageCharWidth());
}

} // namespace MessageWidth
