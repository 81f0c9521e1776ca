/*
 * Makes a box ignore the wheel unless it already has the keyboard focus.
 */
#include "wheelfocus.h"

#include <QEvent>
#include <QWidget>

namespace {

class WheelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
            // Taken here, so the box never sees it.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace WheelFocus {

void takeWheelOnlyWithFocus(QWidget *box)
{
    box->setFocusPolicy(Qt::StrongFocus);
    // The box becomes the filter's parent, so the filter is deleted along with it. StrongFocus
    // means a wheel turn never gives the box the focus.
    box->installEventFilter(new WheelFilter(box));
}

} // namespace WheelFocus
