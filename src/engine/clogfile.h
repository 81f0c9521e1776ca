#ifndef CLOGFILE_H
#define CLOGFILE_H

#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <QString>

class QFile;

// Writes the run log a line at a time, and reads a whole log back for the
// log viewer. The text is in the system locale's encoding (UTF-8 on Linux),
// with the platform's line ends.
class CLogFile : public QObject
{
    Q_OBJECT
public:
    CLogFile();
    ~CLogFile() override;

    // Opens name in the given mode; an earlier file is closed first.
    bool openFile(const QString &name, QIODevice::OpenMode mode);
    // The same with the absolute path of fileInfo.
    bool openFileInfo(const QFileInfo *fileInfo, QIODevice::OpenMode mode);
    void closeFile();

    // Writes the five strings back to back and a line feed, flushed at once.
    // The first string is the line's fixed text and is written as it is. The
    // other four carry paths and user data: their control characters are
    // escaped (see escaped()), so a file name holding a line feed cannot
    // split the line or forge another one; a string made only of line feeds
    // (the blank line after a job's end) is written as it is.
    // Nothing is written while no file is open.
    void addLine(const QString &s1, const QString &s2 = QString(), const QString &s3 = QString(),
                 const QString &s4 = QString(), const QString &s5 = QString());
    // Writes the time-stamp line for the current local date and time.
    void addTimeStamp();
    // The time-stamp line for the given moment.
    static QString timeStampText(const QDateTime &moment);

    // Reads from the current position to the end, line by line, appending
    // each line and a line feed to the text read so far.
    void readFile();
    // readFile(), then the whole text read so far.
    QString getText();

    // The text with its control characters written as escapes: \n, \r, \t,
    // \xHH for the other ASCII controls and \uHHHH for the rest (line and
    // paragraph separators included). A byte of a name that is not valid
    // UTF-8 (kept as a lone surrogate, fstree.h) is written \xHH. A
    // backslash is left as it is.
    static QString escaped(const QString &text);

    QString m_fileName;
    QString m_text;
    QFile *m_file;
};

#endif
