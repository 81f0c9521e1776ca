#ifndef ELIDEDLABEL_H
#define ELIDEDLABEL_H

#include <QLabel>

// A one-line plain-text label that, when its text is wider than the room it
// has, shows the text cut with an ellipsis (at the end, or in the middle for
// a path, whose start and last names tell it apart) and gives the whole text
// as its tool tip. text() always holds the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget *parent = nullptr);

    // The text as drawn: the whole text, or its elided form.
    QString shownText() const;
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect textRect() const;

    Qt::TextElideMode m_mode;
};

#endif
