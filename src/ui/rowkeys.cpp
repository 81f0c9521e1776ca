#include "rowkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTableWidget>

namespace {

// The current row always carries its job's widgets (RowsInView): column 0
// is its Y/N box, column 1 its type box.
class RowKeyFilter : public QObject
{
public:
    explicit RowKeyFilter(QTableWidget *table) : QObject(table), m_table(table) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_table || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const int row = m_table->currentRow();
        if (row < 0)
            return false;
        const bool openType = (key->key() == Qt::Key_F2 && modifiers == Qt::NoModifier)
                           || (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
        if (openType) {
            auto *box = qobject_cast<QComboBox *>(m_table->cellWidget(row, 1));
            if (!box || !box->isEnabled())
                return false;
            box->setFocus(Qt::ShortcutFocusReason);
            box->showPopup();
            return true;
        }
        // Space reaches the table itself only while the table has the
        // focus; on a row widget the widget takes it.
        if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier && m_table->hasFocus()) {
            auto *yn = qobject_cast<QCheckBox *>(m_table->cellWidget(row, 0));
            if (!yn || !yn->isEnabled())
                return false;
            yn->setFocus(Qt::ShortcutFocusReason);
            yn->click();
            return true;
        }
        return false;
    }

private:
    QTableWidget *m_table;
};

} // namespace

namespace RowKeys {

void answerRowKeys(QTableWidget *table)
{
    table->installEventFilter(new RowKeyFilter(table));
}

} // namespace RowKeys
