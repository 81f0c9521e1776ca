#ifndef WHEELFOCUS_H
#define WHEELFOCUS_H

class QWidget;

namespace WheelFocus {

// From now on the wheel changes `box` (a spin box or a combo box of the
// form) only while it has the keyboard focus, which a click or Tab gives it
// and the wheel never does: a wheel turned on its way across the window
// changes no option and no preference.
void takeWheelOnlyWithFocus(QWidget *box);

} // namespace WheelFocus

#endif
