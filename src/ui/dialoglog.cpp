#include "dialoglog.h"

#include <QEvent>
#include <QFile>

#ifdef Q_OS_MACOS
#include <QProcess>
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "clogfile.h"
#include "logerrors.h"
#include "uiseam.h"
#include "ui_dialoglog.h"

DialogLog::DialogLog(const QString &logFilePath, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_DialogLog)
    , m_parent(parent)
{
    initLogWindow();
    m_logFilePath = logFilePath;
#ifndef Q_OS_MACOS
    // The Console log viewer exists only on macOS.
    ui->pushButton_Console->setEnabled(false);
    ui->pushButton_Console->hide();
#endif

    // The callers test the file first; a file that does not open shows an
    // empty log.
    {
        CLogFile reader;
        reader.openFile(m_logFilePath, QIODevice::ReadOnly | QIODevice::Text);
        m_logText.append(reader.getText());
    }
    m_logLines = logLines(m_logText);
    showFullLog();
}

DialogLog::~DialogLog()
{
    // A big log's text goes back to the system with the dialog: freed memory
    // that the allocator keeps would stay with the program until it ends.
    ui->textEdit_Log->clearLines();
    m_logText = QString();
    m_logLines = QVector<LogLineSpan>();
    delete ui;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void DialogLog::initLogWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    if (m_parent)
        move(m_parent->pos().x(), m_parent->pos().y() + 45);
}

QString DialogLog::fileTitle() const
{
    return m_logFilePath.mid(m_logFilePath.lastIndexOf(QLatin1Char('/')) + 1);
}

int DialogLog::execWithFileTitle()
{
    setWindowTitle(fileTitle());
    return UiSeam::current()->execDialog(*this);
}

void DialogLog::showFullLog()
{
    // Always plain text: a log holds paths and file names, never markup.
    ui->textEdit_Log->showLines(m_logText, m_logLines);
}

void DialogLog::showErrorsOnly()
{
    // The kept lines, each ending with a line feed: the view ends with the
    // empty line after the last of them.
    QVector<LogLineSpan> kept = logErrorLines(m_logText, m_logLines, logErrorLinePrefixes());
    kept.append({m_logText.size(), 0});
    ui->textEdit_Log->showLines(m_logText, std::move(kept));
}

void DialogLog::on_pushButton_LogOk_clicked()
{
    close();
}

void DialogLog::on_checkBox_OnlyErrors_stateChanged(int state)
{
    if (state == Qt::Checked)
        showErrorsOnly();
    else
        showFullLog();
}

void DialogLog::on_pushButton_Console_clicked()
{
#ifdef Q_OS_MACOS
    QFile file(m_logFilePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    file.close();
    // The path travels as its own argument, never through a command line.
    QProcess::startDetached(QStringLiteral("/Applications/Utilities/Console.app/Contents/MacOS/Console"),
                            QStringList() << m_logFilePath);
    close();
    if (m_parent)
        m_parent->setWindowState(Qt::WindowMinimized);
#endif
}

void DialogLog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form's texts again; a title naming the log file is not a
        // translatable text and stays.
        const QString title = windowTitle();
        const bool titledWithFile = !m_logFilePath.isEmpty() && title == fileTitle();
        ui->retranslateUi(this);
        if (titledWithFile)
            setWindowTitle(title);
    }
    QDialog::changeEvent(event);
}
