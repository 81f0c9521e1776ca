#ifndef DIALOGABOUT_H
#define DIALOGABOUT_H

#include <QDialog>
#include <QString>
#include <QStringList>

class Ui_DialogAbout;
class QEvent;

// The About box: the program's name and version, the rights notice, the terms
// of use, the contact line, the warranty disclaimer and the translation credit.
// Made for one showing, run modally and deleted by the caller.
class DialogAbout : public QDialog
{
    Q_OBJECT
public:
    explicit DialogAbout(QWidget *parent);
    ~DialogAbout() override;

    // The fixed HTML layout of the About text, with the placeholders "_str1_"
    // to "_str15_". Never translated.
    static QString aboutTemplate();
    // The fifteen pieces that fill the placeholders, in placeholder order, in
    // the language installed now.
    static QStringList aboutPieces();
    // The template with every placeholder replaced by its piece.
    static QString aboutText();

public slots:
    void on_pushButton_OK_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void placeBelowParent();
    void buildAboutText();

    Ui_DialogAbout *ui;
    QWidget *m_parent;
};

#endif
