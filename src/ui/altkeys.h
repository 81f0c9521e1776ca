#ifndef ALTKEYS_H
#define ALTKEYS_H

class QWidget;

namespace AltKeys {

// From now on a key pressed with Alt types nothing into the text fields
// below `root` (line edits, spin boxes, editable text views): Alt with a
// letter is the user reaching for a menu or a button, and a field that took
// the letter would change a name or a value unseen. Shortcuts that use Alt
// still work, since they are taken before the field sees the key.
void keepOutOfTextInput(QWidget *root);

} // namespace AltKeys

#endif
