#ifndef CLOGFILE_H
#define CLOGFILE_H

#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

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

    // Opens name in the given mode; an earlier file is closed first. A file
    // made for writing is readable by its owner only (it names every path a
    // run touched), and every line goes straight to the system.
    bool openFile(const QString &name, QIODevice::OpenMode mode);
    // The same with the absolute path of fileInfo.
    bool openFileInfo(const QFileInfo *fileInfo, QIODevice::OpenMode mode);
    void closeFile();

    // Writes the five strings back to back and a line feed, flushed at once.
    // The first string is the line's fixed text and is written as it is. The
    // other four carry paths and user data: their control characters are
    // escaped (PathForm::escaped()), so a file name holding a line feed cannot
    // split the line or forge another one; a string made only of line feeds
    // (the blank line after a job's end) is written as it is.
    // Nothing is written while no file is open, nor after a write failed; a
    // write that fails part-way (a full disk) is cut off, so the file ends
    // with its last whole line.
    void addLine(const QString &s1, const QString &s2 = QString(), const QString &s3 = QString(),
                 const QString &s4 = QString(), const QString &s5 = QString());
    // The same line kept back, to go out in one write with the next line
    // (or when the file closes): for a line that records no change of its
    // own, so that a run writing many lines per file makes one call for
    // them. A failing write is then known with that next line.
    void addLineLater(const QString &s1, const QString &s2 = QString());

    // One line as addLine takes it, kept to be written later.
    struct Line
    {
        QString s1, s2, s3, s4, s5;
        bool later = false; // added by addLineLater
    };
    // While into is set, the lines added (by addLine and addLineLater) are
    // appended to it instead of being written, for whoever set it to add
    // them later in their place among other lines; null writes them again.
    // Nothing is kept while no file is open, nor after a write failed.
    void captureLines(QList<Line> *into) { m_capture = into; }
    // Adds a line that captureLines kept.
    void addLine(const Line &line);

    // The lines added between beginGroup() and endGroup() go out in one
    // write at endGroup(), or each time they reach groupBytes: for lines of
    // changes already made (copies named by other threads, a folder's
    // removals) and of a test run, which changes nothing, so that many of
    // them cost one call. A line the
    // tests' hook refuses fails the file after the lines before it are
    // written; a write that fails part-way keeps the lines that reached the
    // file whole, so the file still ends with its last whole line.
    void beginGroup() { m_grouping = true; }
    void endGroup();
    static constexpr qsizetype groupBytes = 64 * 1024;
    // Writes the time-stamp line for the current local date and time.
    void addTimeStamp();
    // The time-stamp line for the given moment.
    static QString timeStampText(const QDateTime &moment);

    // Reads from the current position to the end, line by line, appending
    // each line and a line feed to the text read so far.
    void readFile();
    // readFile(), then the whole text read so far.
    QString getText();

    // Whether a write or flush of the open file has failed since it was
    // opened: the log no longer records what the run does. Read by the
    // worker and, once the run has ended, by the GUI thread.
    bool hasFailed() const { return m_failed.load(); }

    // Tests only: called with every line before it is written; when it
    // returns true the write counts as failed and nothing is written. Empty
    // in the program.
    void setWriteFailureHook(const std::function<bool(const QString &)> &hook) { m_writeFailureHook = hook; }

    QString m_fileName;
    QString m_text;
    QFile *m_file;

private:
    // Encodes one line; false (and the file failed) when the tests' hook
    // refuses it.
    bool encodeLine(QByteArray *out, const QString &s1, const QString &s2, const QString &s3,
                    const QString &s4, const QString &s5);
    // Writes the lines kept back, if any.
    void writeHeld();
    // Writes bytes (whole lines); when that fails, the file is failed and
    // cut back to the end of its last whole line.
    void writeWhole(const QByteArray &bytes);
    qint64 m_whole = -1; // the size of the file up to its last whole line
    std::atomic<bool> m_failed{false};
    QByteArray m_held; // lines kept back by addLineLater
    QList<Line> *m_capture = nullptr;
    bool m_grouping = false;
    QByteArray m_group; // lines added since beginGroup()
    std::function<bool(const QString &)> m_writeFailureHook;
};

#endif
