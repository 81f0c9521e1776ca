#ifndef ELIDEDLABEL_H
#define ELIDEDLABEL_H

#include <QLabel>

// A one-line plain-text label that, when its text is wider than the room it
// has, shows the text cut with an ellipsis (at the end, or in the middle for
// a path, whose start and last names tell it apart) and gives the whole text
// as its tool tip. text() always holds the whole text.
//
// A label made for paths shows its text, and its tool tip, as the run log
// writes a path (PathForm::escaped()): a control or format character
// (a line feed, a right-to-left override) shows as its escape, so the path
// reads on one line and as it is on disk, never reordered or split.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    enum Content { Text, Path };
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, Content content = Text,
                         QWidget *parent = nullptr);

    // The text as drawn: the whole text (a path in its logged form), or its
    // elided form.
    QString shownText() const;
    bool isElided() const;
    // The tool tip as shown, in plain text: the label's tool tip, else the
    // whole text when it is elided (a path in its logged form), cut in the
    // middle to the width of the screen; empty when there is none.
    QString shownToolTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect textRect() const;
    QString wholeText(const QString &text) const;

    Qt::TextElideMode m_mode;
    Content m_content;
};

#endif
