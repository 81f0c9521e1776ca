/*
 * Builds the About dialog by filling a fixed HTML template's numbered placeholders with
 * translatable pieces, headed by the application's name and version. The result is set into the
 * form's text browser. The constructor sets up the form, adds window flags and offsets the dialog
 * below its parent, then builds the text once. A later language change retranslates only the title
 * and the OK button, not the body.
 */
#include "dialogabout.h"

#include <QCoreApplication>
#include <QEvent>

#include "cglobalparams.h"
#include "ui_dialogabout.h"

namespace {

// Every span is 16 pt; the bold ones weigh 600. Paragraphs 6 to 9 are
// justified with a 12 px top margin.
const char aboutHtml[] = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">
<html><head><meta name="qrichtext" content="1" /><style type="text/css">
p, li { white-space: pre-wrap; }
</style></head><body style=" font-family:'Lucida Grande'; font-size:13pt; font-weight:400; font-style:normal;">
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt; font-weight:600;">_str1_</span><span style=" font-size:16pt;">_str2_</span></p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:16pt; font-weight:600;"></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt;">_str3_</span><span style=" font-size:16pt; font-weight:600;">_str4_</span><span style=" font-size:16pt;">_str5_</span></p>
<p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:16pt; font-weight:600;"></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt; font-weight:600;">_str6_</span><span style=" font-size:16pt;">_str7_</span></p>
<p align="justify" style=" margin-top:12px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt; font-weight:600;">_str6_</span><span style=" font-size:16pt;">_str8_</span><a href="_str9_"><span style=" font-size:16pt; font-weight:600; text-decoration: underline; color:#0000ff;">_str4_</span></a><span style=" font-size:16pt;">  </span></p>
<p align="justify" style=" margin-top:12px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt;">_str10_</span><span style=" font-size:16pt; font-weight:600;">_str6_</span><span style=" font-size:16pt;">_str11_</span><a href="_str12_"><span style=" font-size:16pt; font-weight:600; text-decoration: underline; color:#0000ff;">_str13_</span></a><span style=" font-size:16pt;"> </span></p>
<p align="justify" style=" margin-top:12px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt;">_str14_</span></p>
<p align="justify" style=" margin-top:12px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt;">_str15_</span></p></body></html>)";

} // namespace

DialogAbout::DialogAbout(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_DialogAbout)
    , m_parent(parent)
{
    // setupUi must come first, because buildAboutText reaches ui->textBrowser_About, which exists
    // only after it.
    ui->setupUi(this);
    placeBelowParent();
    buildAboutText();
}

DialogAbout::~DialogAbout()
{
    delete ui;
}

QString DialogAbout::aboutTemplate()
{
    return QString::fromUtf8(aboutHtml);
}

QStringList DialogAbout::aboutPieces()
{
    // The name fills _str1_, followed by a space and the version, and also _str6_, which the
    // template uses three times.
    const QString name = cglobalparams::getAppName();
    // Order is the contract: entry i fills _str(i+1)_, so inserting a piece shifts every later
    // placeholder. For example, the ninth entry becomes the href of the link whose text is _str4_,
    // and the twelfth the href of the one showing _str13_.
    return {
        name + QLatin1Char(' ') + cglobalparams::getVersion(),
        tr(" for Window (and source code ready to compile)"),
        tr("Copyright &copy; 2026 "),
        tr("tallowmere.example.org"),
        tr(" All rights reserved."),
        name,
        tr(" is a backup utility for Window compiled with the help of Qt libraries. "),
        tr(" is a freeware. It is free, freely usable and you can distribute as many times as you like and use it as long as you want. You can find the latest version on the website: "),
        tr("https://tallowmere.example.org/"),
        tr("If you find a bug, an anomaly, an error or you wish to make suggestions to improve "),
        tr(", send an email to: "),
        tr("mailto:backup-desk@example.org"),
        tr("backup&#x2011;desk@example.org"),
        tr("The backup utility is provided &laquo; AS IS &raquo; with no warranty of any kind, including the warranty of design, merchantability and fitness for a particular purpose. "),
        tr("Many thanks to Radomila Kvapilová for the Czech translation."),
    };
}

QString DialogAbout::aboutText()
{
    QString text = aboutTemplate();
    // Pieces go in as they are, so their entities such as &copy; and &laquo; stay HTML markup. A
    // translated piece is read as HTML too.
    const QStringList pieces = aboutPieces();
    // "_str1_" cannot match inside "_str10_".."_str15_": the character after
    // the digit differs, so the order of replacement does not matter.
    for (int i = 0; i < pieces.size(); ++i)
        text.replace(QStringLiteral("_str%1_").arg(i + 1), pieces.at(i), Qt::CaseSensitive);
    return text;
}

void DialogAbout::placeBelowParent()
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // Offset 45 px down from the parent's top-left. With no parent, the window system chooses the
    // place.
    if (m_parent)
        move(m_parent->pos() + QPoint(0, 45));
}

void DialogAbout::buildAboutText()
{
    // Called only from the constructor, so the body stays in the language installed when the
    // dialog was built.
    ui->textBrowser_About->setHtml(aboutText());
}

void DialogAbout::on_pushButton_OK_clicked()
{
    // Closing ends the modal run the caller started; the caller still deletes the dialog.
    close();
}

void DialogAbout::changeEvent(QEvent *event)
{
    // Only the title and the button are retranslated. The context "DialogAbout" must match the
    // catalogue entries.
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("DialogAbout", "About Tallowmere ..."));
        ui->pushButton_OK->setText(QCoreApplication::translate("DialogAbout", "OK"));
    }
    // Passed on so QDialog still handles every event type, including this one.
    QDialog::changeEvent(event);
}
