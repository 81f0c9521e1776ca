#include "clogfile.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

#include "engineclock.h"

CLogFile::CLogFile()
    : QObject(nullptr)
    , m_file(nullptr)
{
}

CLogFile::~CLogFile()
{
    if (m_file) {
        m_file->flush();
        m_file->close();
        delete m_file;
    }
}

bool CLogFile::openFile(const QString &name, QIODevice::OpenMode mode)
{
    m_fileName = name;
    if (m_file) {
        m_file->close();
        delete m_file;
    }
    m_file = new QFile(name);
    return m_file->open(mode);
}

bool CLogFile::openFileInfo(const QFileInfo *fileInfo, QIODevice::OpenMode mode)
{
    return openFile(fileInfo->absoluteFilePath(), mode);
}

void CLogFile::closeFile()
{
    if (!m_file || !m_file->isOpen())
        return;
    m_file->flush();
    m_file->close();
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
    return onlyLineFeeds(s) ? s : CLogFile::escaped(s);
}

void CLogFile::addLine(const QString &s1, const QString &s2, const QString &s3, const QString &s4,
                       const QString &s5)
{
    if (!m_file || !m_file->isOpen())
        return;
    // One encoding and one write per line, in the system locale's encoding
    // as a text stream would write it; a line reaches the file at once.
    QString line;
    line.reserve(s1.size() + s2.size() + s3.size() + s4.size() + s5.size() + 1);
    line += s1;
    line += dataPart(s2);
    line += dataPart(s3);
    line += dataPart(s4);
    line += dataPart(s5);
    line += QLatin1Char('\n');
    QStringEncoder encoder(QStringConverter::System);
    m_file->write(encoder.encode(line));
    m_file->flush();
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

QString CLogFile::escaped(const QString &text)
{
    QString result;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar::Category cat = c.category();
        // A surrogate that is not half of a pair stands for a byte of a name
        // that is not valid UTF-8 (fstree.h).
        const bool loneSurrogate = c.isSurrogate()
            && !(c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            && !(c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
        if (!loneSurrogate && cat != QChar::Other_Control && cat != QChar::Separator_Line
            && cat != QChar::Separator_Paragraph) {
            if (changed)
                result += c;
            continue;
        }
        if (!changed) {
            result = text.left(i);
            changed = true;
        }
        const ushort u = c.unicode();
        if (u == '\n')
            result += QLatin1String("\\n");
        else if (u == '\r')
            result += QLatin1String("\\r");
        else if (u == '\t')
            result += QLatin1String("\\t");
        else if (u >= 0xDC80 && u <= 0xDCFF && loneSurrogate)
            result += QStringLiteral("\\x%1").arg(u & 0xFF, 2, 16, QLatin1Char('0'));
        else if (u < 0x80)
            result += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            result += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return changed ? result : text;
}
