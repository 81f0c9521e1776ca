#include "fittedtexts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolButton>

#include "elidedlabel.h"

namespace {

// Kept on each widget shortened: its whole text, the text shown, and its
// own tool tip.
const char *const FullTextProperty = "fittedFullText";
const char *const ShownTextProperty = "fittedShownText";
const char *const OwnTipProperty = "fittedOwnToolTip";

QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->title();
    return QString();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        box->setTitle(text);
}

// The width the widget's style leaves for its text; -1 for a widget whose
// text is not measured here.
int roomFor(QWidget *w, const QString &text)
{
    QStyle *style = w->style();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->wordWrap())
            return -1;
        return label->contentsRect().width() - 2 * label->margin();
    }
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(w);
        opt.text = text;
        const bool check = qobject_cast<QCheckBox *>(w);
        // The text is drawn a little after the indicator.
        return style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, w)
                   .width()
             - 2;
    }
    if (qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(w);
        opt.text = text;
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, w);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, w);
        return w->width() - 2 * frame - margin;
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = text;
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = box->alignment();
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        const int padding = label.width() - box->fontMetrics().horizontalAdvance(text);
        return box->width() - 4 - qMax(0, label.left()) - padding;
    }
    return -1;
}

void fit(QWidget *w)
{
    const QString shown = textOf(w);
    QString full = shown;
    QString ownTip = w->toolTip();
    // Still the text this shortened: the whole one is kept aside. Any other
    // text is new (a language change set it) and whole.
    if (w->property(ShownTextProperty).isValid() && w->property(ShownTextProperty).toString() == shown) {
        full = w->property(FullTextProperty).toString();
        ownTip = w->property(OwnTipProperty).toString();
    }
    if (full.isEmpty())
        return;
    const int room = roomFor(w, full);
    if (room < 0)
        return;
    const QString elided = w->fontMetrics().elidedText(full, Qt::ElideRight, qMax(0, room));
    if (elided == full) {
        if (shown != full) {
            setTextOf(w, full);
            w->setToolTip(ownTip);
        }
        w->setProperty(ShownTextProperty, QVariant());
        return;
    }
    w->setProperty(FullTextProperty, full);
    w->setProperty(ShownTextProperty, elided);
    w->setProperty(OwnTipProperty, ownTip);
    setTextOf(w, elided);
    w->setToolTip(ownTip.isEmpty() ? full : full + QStringLiteral("\n\n") + ownTip);
}

void fitAll(QWidget *root, const QStringList &skip)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // A label that shortens its own text (a job's path or state) keeps
        // the whole text as its text.
        if (w->objectName().startsWith(QLatin1String("qt_")) || skip.contains(w->objectName())
            || qobject_cast<QToolButton *>(w) || qobject_cast<ElidedLabel *>(w))
            continue;
        fit(w);
    }
}

class RefitFilter : public QObject
{
public:
    RefitFilter(QWidget *root, const QStringList &skip) : QObject(root), m_root(root), m_skip(skip) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::LanguageChange:
        case QEvent::FontChange:
        case QEvent::ApplicationFontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
        case QEvent::Resize:
            // After the window itself has taken the new texts or font, and
            // the layouts of a page shown have placed their widgets.
            if (!m_pending) {
                m_pending = true;
                QTimer::singleShot(0, this, [this] {
                    m_pending = false;
                    fitAll(m_root, m_skip);
                });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_root;
    QStringList m_skip;
    bool m_pending = false;
};

} // namespace

namespace FittedTexts {

void keepFitted(QWidget *root, const QStringList &skip)
{
    auto *filter = new RefitFilter(root, skip);
    root->installEventFilter(filter);
    // A page's layouts place their check boxes only once it is shown.
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->layout())
            w->installEventFilter(filter);
    fitAll(root, skip);
}

} // namespace FittedTexts
