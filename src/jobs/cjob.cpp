#include "cjob.h"

#include <QAbstractItemView>
#include <QFont>
#include <QPen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include "elidedlabel.h"

namespace {

// The row widgets take the focus from a click only: Tab treats the jobs
// table as one stop and goes on to the next button, instead of through
// every row. A row widget that has the focus always shows it, as it does
// after Tab, since a key (Space, an arrow) changes the job.

// The Y/N box of a row.
class RowCheckBox : public QCheckBox
{
public:
    RowCheckBox() { setFocusPolicy(Qt::ClickFocus); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (hasFocus())
            option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        painter.drawControl(QStyle::CE_CheckBox, option);
        // The style's focus mark around a box without text is drawn in the
        // selection's colour, and the box stands on its selected row: a
        // frame round the cell, in the colour of text, shows it there.
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
};

// The type box of a row. The wheel changes the type only while the box has
// the keyboard focus (given by a click, never by the wheel itself);
// otherwise the wheel goes on to the table, which scrolls. A wheel turned
// while scrolling the table must never change what a job does.
// The box changes its job only while its list is open: once the list
// closes, by a choice or by Escape, the focus goes back to the table, so
// the arrows, Page Up and Down, Home, End and Space the user presses next
// move through the rows again instead of stepping the job's type.
class TypeComboBox : public QComboBox
{
public:
    TypeComboBox() { setFocusPolicy(Qt::ClickFocus); }

    void hidePopup() override
    {
        const bool focused = window()->focusWidget() == this;
        QComboBox::hidePopup();
        if (!focused)
            return;
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *table = qobject_cast<QAbstractItemView *>(w)) {
                table->setFocus(Qt::PopupFocusReason);
                return;
            }
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (hasFocus())
            option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        // A type word longer than the column (a large font, a long
        // translation) is cut short, whole in the tool tip.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const QString whole = option.currentText;
        option.currentText = fontMetrics().elidedText(whole, Qt::ElideRight, qMax(0, field.width() - 2));
        const QString tip = option.currentText == whole ? QString() : whole;
        if (toolTip() != tip)
            setToolTip(tip);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

} // namespace

QStringList CJob::m_userFilterList;
bool CJob::m_swapInProgress = false;

CJob::CJob()
    : QObject(nullptr)
{
    m_checkBoxeYN = new RowCheckBox();
    m_comboBoxBackupType = new TypeComboBox();
    // A path longer than its cell shows its start and its end on one line,
    // whole in its tool tip; both as the run log writes it.
    m_labelWhatToBackup = new ElidedLabel(Qt::ElideMiddle, ElidedLabel::Path);
    m_labelWhereToBackup = new ElidedLabel(Qt::ElideMiddle, ElidedLabel::Path);
    // A narrow State column shows the state cut short, whole in its tool tip.
    m_labelState = new ElidedLabel();

    m_checkBoxeYN->setTristate(true);

    // Paths and states are shown as they are, never read as rich text.
    m_labelWhatToBackup->setTextFormat(Qt::PlainText);
    m_labelWhereToBackup->setTextFormat(Qt::PlainText);
    m_labelState->setTextFormat(Qt::PlainText);

    m_labelWhatToBackup->setFont(QFont());
    m_labelWhereToBackup->setFont(QFont());

    initWidgets();
}

CJob::~CJob()
{
    // Only the widgets that still exist: a row removed from the table has
    // already taken its own.
    delete m_checkBoxeYN.data();
    delete m_comboBoxBackupType.data();
    delete m_labelWhatToBackup.data();
    delete m_labelWhereToBackup.data();
    delete m_labelState.data();
}

void CJob::initWidgets()
{
    m_comboBoxBackupType->clear();
    m_comboBoxBackupType->addItem(tr("Mirror"));
    m_comboBoxBackupType->addItem(tr("Synchro"));
    m_comboBoxBackupType->addItem(tr("Clean"));
    m_comboBoxBackupType->addItem(tr("Move"));

    m_checkBoxeYN->setCheckState(Qt::Checked);

    m_labelWhatToBackup->setText(QString());
    m_labelWhatToBackup->setToolTip(QString());
    m_labelWhereToBackup->setText(QString());
    m_labelWhereToBackup->setToolTip(QString());
    m_labelState->setText(QString());

    m_checkBox_UpdatePermissions = false;
    m_checkBox_UpdateMissingDirectories = true;
    m_checkBox_UpdateMissingfiles = true;
    m_checkBox_DeleteDirectories = true;
    m_checkBox_DeleteFiles = true;
    m_checkBox_Archive = false;
    m_checkBox_UpdateOnFileSize = true;
    m_checkBox_UpdateOnModifiedDate = true;
    m_spinBox_DeltaSecond = 4;
    m_excludeDir.clear();
    m_excludeFiles.clear();
    m_typeAsRead.reset();

    // Connected last, so filling the type box above emits nothing.
    connect(m_comboBoxBackupType.data(), &QComboBox::currentIndexChanged,
            this, &CJob::on_comboBoxBackupType_currentIndexChanged);
}

void CJob::on_comboBoxBackupType_currentIndexChanged(int index)
{
    if (!m_swapInProgress)
        emit typeChanged(index);
}

JobValues CJob::values() const
{
    JobValues v;
    v.checkState = int(m_checkBoxeYN->checkState());
    v.type = m_comboBoxBackupType->currentIndex();
    v.typeAsRead = m_typeAsRead;
    v.whatToBackup = m_labelWhatToBackup->text();
    v.whereToBackup = m_labelWhereToBackup->text();
    v.updatePermissions = m_checkBox_UpdatePermissions;
    v.updateMissingDirectories = m_checkBox_UpdateMissingDirectories;
    v.updateMissingfiles = m_checkBox_UpdateMissingfiles;
    v.deleteDirectories = m_checkBox_DeleteDirectories;
    v.deleteFiles = m_checkBox_DeleteFiles;
    v.archive = m_checkBox_Archive;
    v.updateOnFileSize = m_checkBox_UpdateOnFileSize;
    v.updateOnModifiedDate = m_checkBox_UpdateOnModifiedDate;
    v.deltaSecond = m_spinBox_DeltaSecond;
    v.excludeDir = m_excludeDir;
    v.excludeFiles = m_excludeFiles;
    return v;
}

void CJob::setValues(const JobValues &fromFile)
{
    const JobValues v = fromFile.shown();
    m_checkBoxeYN->setCheckState(Qt::CheckState(v.checkState));
    m_comboBoxBackupType->setCurrentIndex(v.type);
    m_typeAsRead = v.typeAsRead;
    m_labelWhatToBackup->setText(v.whatToBackup);
    m_labelWhatToBackup->setToolTip(fromFile.whatToBackup);
    m_labelWhereToBackup->setText(v.whereToBackup);
    m_labelWhereToBackup->setToolTip(fromFile.whereToBackup);
    m_checkBox_UpdatePermissions = v.updatePermissions;
    m_checkBox_UpdateMissingDirectories = v.updateMissingDirectories;
    m_checkBox_UpdateMissingfiles = v.updateMissingfiles;
    m_checkBox_DeleteDirectories = v.deleteDirectories;
    m_checkBox_DeleteFiles = v.deleteFiles;
    m_checkBox_Archive = v.archive;
    m_checkBox_UpdateOnFileSize = v.updateOnFileSize;
    m_checkBox_UpdateOnModifiedDate = v.updateOnModifiedDate;
    m_spinBox_DeltaSecond = v.deltaSecond;
    m_excludeDir = v.excludeDir;
    m_excludeFiles = v.excludeFiles;
}

bool CJob::isEqual(const CJob *first, const CJob *second)
{
    return JobValues::sameForSaving(first->values(), second->values());
}

void CJob::copyValues(CJob *to, const CJob *from)
{
    to->m_checkBoxeYN->setCheckState(from->m_checkBoxeYN->checkState());
    to->m_comboBoxBackupType->setCurrentIndex(from->m_comboBoxBackupType->currentIndex());
    to->m_typeAsRead = from->m_typeAsRead;
    const QString what = from->m_labelWhatToBackup->text();
    to->m_labelWhatToBackup->setText(what);
    to->m_labelWhatToBackup->setToolTip(what);
    const QString where = from->m_labelWhereToBackup->text();
    to->m_labelWhereToBackup->setText(where);
    to->m_labelWhereToBackup->setToolTip(where);
    to->m_labelState->setText(from->m_labelState->text());

    to->m_checkBox_UpdatePermissions = from->m_checkBox_UpdatePermissions;
    to->m_checkBox_UpdateMissingDirectories = from->m_checkBox_UpdateMissingDirectories;
    to->m_checkBox_UpdateMissingfiles = from->m_checkBox_UpdateMissingfiles;
    to->m_checkBox_DeleteDirectories = from->m_checkBox_DeleteDirectories;
    to->m_checkBox_DeleteFiles = from->m_checkBox_DeleteFiles;
    to->m_checkBox_Archive = from->m_checkBox_Archive;
    to->m_checkBox_UpdateOnFileSize = from->m_checkBox_UpdateOnFileSize;
    to->m_checkBox_UpdateOnModifiedDate = from->m_checkBox_UpdateOnModifiedDate;
    to->m_spinBox_DeltaSecond = from->m_spinBox_DeltaSecond;

    to->m_excludeDir.clear();
    to->m_excludeDir.append(from->m_excludeDir);
    to->m_excludeFiles.clear();
    to->m_excludeFiles.append(from->m_excludeFiles);
}

void CJob::swapJobs(CJob *a, CJob *b)
{
    if (a == b)
        return;
    m_swapInProgress = true;
    CJob *t = new CJob();   // never shown
    copyValues(t, a);
    copyValues(a, b);
    copyValues(b, t);
    delete t;
    m_swapInProgress = false;
}
