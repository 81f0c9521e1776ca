#include "altkeys.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A key with text, pressed with Alt and without Ctrl (Ctrl+Alt is AltGr on
// some keyboards: what it types is wanted).
bool isAltTyping(Qt::KeyboardModifiers modifiers, const QString &text)
{
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !text.isEmpty()
        && text.at(0).isPrint();
}

class AltKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (isAltTyping(key->modifiers(), key->text())) {
                // Taken here, so the field never types it.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace AltKeys {

void keepOutOfTextInput(QWidget *root)
{
    auto *filter = new AltKeyFilter(root);
    // A spin box hands its keys straight to its own line edit, past any
    // filter there: it is watched itself.
    for (QWidget *field : root->findChildren<QWidget *>()) {
        const bool takesText = qobject_cast<QLineEdit *>(field) || qobject_cast<QAbstractSpinBox *>(field)
                            || qobject_cast<QTextEdit *>(field) || qobject_cast<QPlainTextEdit *>(field);
        if (takesText)
            field->installEventFilter(filter);
    }
}

} // namespace AltKeys
