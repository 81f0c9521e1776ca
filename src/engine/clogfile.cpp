#include "clogfile.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

#include "engineclock.h"
#include "pathform.h"

#include <unistd.h>

#include <utility>

CLogFile::CLogFile()
    : QObject(nullptr)
    , m_file(nullptr)
{
}

CLogFile::~CLogFile()
{
    if (m_file) {
        writeHeld();
        m_file->flush();
        m_file->close();
        delete m_file;
    }
}

bool CLogFile::openFile(const QString &name, QIODevice::OpenMode mode)
{
    m_fileName = name;
    if (m_file) {
        writeHeld();
        m_file->close();
        delete m_file;
    }
    m_file = new QFile(name);
    m_failed.store(false);
    m_held.clear();
    if (!(mode & QIODevice::WriteOnly))
        return m_file->open(mode);
    // Unbuffered: a line that does not reach the system is known at once.
    if (!m_file->open(mode | QIODevice::Unbuffered, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    m_whole = m_file->size();
    return true;
}

bool CLogFile::openFileInfo(const QFileInfo *fileInfo, QIODevice::OpenMode mode)
{
    return openFile(fileInfo->absoluteFilePath(), mode);
}

void CLogFile::closeFile()
{
    if (!m_file || !m_file->isOpen())
        return;
    const bool writing = m_file->openMode() & QIODevice::WriteOnly;
    writeHeld();
    if (writing && !m_file->flush())
        m_failed.store(true);
    m_file->unsetError();
    m_file->close();
    if (writing && m_file->error() != QFileDevice::NoError)
        m_failed.store(true);
}

static bool onlyLineFeeds(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c != QLatin1Char('\n'))
            return false;
    }
    return true;
}

static QString dataPart(const QString &s)
{
    return onlyLineFeeds(s) ? s : PathForm::escaped(s);
}

bool CLogFile::encodeLine(QByteArray *out, const QString &s1, const QString &s2, const QString &s3,
                          const QString &s4, const QString &s5)
{
    // One encoding per line, in the system locale's encoding as a text
    // stream would write it.
    QString line;
    line.reserve(s1.size() + s2.size() + s3.size() + s4.size() + s5.size() + 1);
    line += s1;
    line += dataPart(s2);
    line += dataPart(s3);
    line += dataPart(s4);
    line += dataPart(s5);
    line += QLatin1Char('\n');
    if (m_writeFailureHook && m_writeFailureHook(line)) {
        m_failed.store(true);
        m_held.clear();
        return false;
    }
    QStringEncoder encoder(QStringConverter::System);
    out->append(encoder.encode(line));
    return true;
}

void CLogFile::addLine(const QString &s1, const QString &s2, const QString &s3, const QString &s4,
                       const QString &s5)
{
    if (!m_file || !m_file->isOpen() || m_failed.load())
        return;
    if (m_capture) {
        m_capture->append(Line{s1, s2, s3, s4, s5, false});
        return;
    }
    if (m_grouping) {
        m_group += m_held;
        m_held.clear();
        // Refused by the tests' hook: the lines before it are written.
        if (!encodeLine(&m_group, s1, s2, s3, s4, s5)) {
            const QByteArray before = std::exchange(m_group, QByteArray());
            if (!before.isEmpty())
                writeWhole(before);
        } else if (m_group.size() >= groupBytes) {
            writeWhole(m_group);
            m_group.clear();
        }
        return;
    }
    // The lines kept back, then this one, in one write that reaches the
    // file at once.
    QByteArray bytes = std::move(m_held);
    m_held.clear();
    if (!encodeLine(&bytes, s1, s2, s3, s4, s5))
        return;
    // A full disk, a lost volume: from here on the log records nothing, and
    // whoever runs the job must stop changing the disk.
    writeWhole(bytes);
}

void CLogFile::writeWhole(const QByteArray &bytes)
{
    const qint64 written = m_file->write(bytes);
    if (written == bytes.size() && m_file->flush()) {
        m_whole += bytes.size();
        return;
    }
    m_failed.store(true);
    // Part of a line may have gone out: the log ends with its last whole
    // line, never with half of one. Of several lines written at once, those
    // that went out whole stay.
    qint64 whole = m_whole;
    if (written > 0 && written < bytes.size())
        whole += bytes.lastIndexOf('\n', written - 1) + 1;
    if (m_whole >= 0 && m_file->handle() >= 0)
        (void)!::ftruncate(m_file->handle(), whole);
}

void CLogFile::endGroup()
{
    m_grouping = false;
    if (!m_group.isEmpty() && m_file && m_file->isOpen() && !m_failed.load())
        writeWhole(m_group);
    m_group.clear();
}

void CLogFile::addLine(const Line &line)
{
    if (line.later)
        addLineLater(line.s1, line.s2);
    else
        addLine(line.s1, line.s2, line.s3, line.s4, line.s5);
}

void CLogFile::writeHeld()
{
    if (!m_held.isEmpty() && m_file && m_file->isOpen() && (m_file->openMode() & QIODevice::WriteOnly)
        && !m_failed.load())
        writeWhole(m_held);
    m_held.clear();
}

void CLogFile::addLineLater(const QString &s1, const QString &s2)
{
    if (!m_file || !m_file->isOpen() || m_failed.load())
        return;
    if (m_capture) {
        m_capture->append(Line{s1, s2, QString(), QString(), QString(), true});
        return;
    }
    encodeLine(&m_held, s1, s2, QString(), QString(), QString());
}

QString CLogFile::timeStampText(const QDateTime &moment)
{
    return EngineClock::fillMoment(tr("Time stamp : %1_%2_%3 %4h %5mn %6s %7ms"), moment, true);
}

void CLogFile::addTimeStamp()
{
    addLine(timeStampText(EngineClock::now()));
}

void CLogFile::readFile()
{
    if (!m_file || !m_file->isOpen())
        return;
    QTextStream in(m_file);
    in.setEncoding(QStringConverter::System);
    in.setAutoDetectUnicode(true);
    QString line;
    while (in.readLineInto(&line)) {
        m_text += line;
        m_text += QLatin1Char('\n');
    }
}

QString CLogFile::getText()
{
    readFile();
    return m_text;
}
