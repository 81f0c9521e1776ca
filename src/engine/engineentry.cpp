#include "engineentry.h"

#include "fstree.h"

#include <fcntl.h>
#include <sys/stat.h>

EngineEntry::EngineEntry(const QFileInfo &info)
    : m_path(info.absoluteFilePath())
{
    look();
}

EngineEntry::EngineEntry(const QString &absolutePath)
    : m_path(absolutePath)
{
    look();
}

EngineEntry EngineEntry::inDirectory(int directoryFd, const QString &directoryPath, const QByteArray &name)
{
    EngineEntry entry;
    const QString decoded = FsName::decode(name);
    entry.m_path = directoryPath == QLatin1String("/") ? QLatin1Char('/') + decoded
                                                        : directoryPath + QLatin1Char('/') + decoded;
    entry.lookAt(directoryFd, name.constData());
    return entry;
}

void EngineEntry::look()
{
    lookAt(AT_FDCWD, FsName::encode(m_path).constData());
}

void EngineEntry::lookAt(int directoryFd, const char *name)
{
    m_flags = 0;
    m_size = 0;
    m_mtimeNs = 0;
    m_ino = 0;
    m_ctimeNs = 0;
    m_mode = 0;
    m_ownKind = 0;
    struct stat st;
    if (::fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    m_ino = st.st_ino;
    m_ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    m_ownKind = st.st_mode & S_IFMT;
    if (S_ISLNK(st.st_mode)) {
        m_flags |= Link;
        if (::fstatat(directoryFd, name, &st, 0) != 0)
            return; // the target is missing
    }
    m_flags |= Exists;
    m_size = st.st_size;
    m_mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m_mode = st.st_mode;
}

FsSeen EngineEntry::seen() const
{
    FsSeen seen;
    seen.kind = mode_t(m_ownKind);
    seen.ino = ino_t(m_ino);
    seen.ctime = {time_t(m_ctimeNs / 1000000000), long(m_ctimeNs % 1000000000)};
    if (m_ctimeNs < 0 && seen.ctime.tv_nsec != 0) {
        seen.ctime.tv_sec -= 1;
        seen.ctime.tv_nsec += 1000000000;
    }
    // A link's size and time are its target's here: its inode and change
    // time tell whether it is still the same link.
    seen.contentKnown = S_ISREG(m_ownKind);
    seen.size = off_t(m_size);
    seen.mtimeNs = m_mtimeNs;
    return seen;
}

QString EngineEntry::absolutePath() const
{
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : m_path.left(slash);
}

QString EngineEntry::fileName() const
{
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool EngineEntry::isDir() const
{
    return exists() && S_ISDIR(m_mode);
}

bool EngineEntry::isFile() const
{
    return exists() && S_ISREG(m_mode);
}

QDateTime EngineEntry::lastModified() const
{
    return exists() ? QDateTime::fromMSecsSinceEpoch(mtimeMs()) : QDateTime();
}

QFile::Permissions EngineEntry::permissions() const
{
    QFile::Permissions result;
    if (!exists())
        return result;
    static const struct { mode_t bit; QFile::Permission permission; } bits[] = {
        {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IXUSR, QFile::ExeOwner},
        {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IXGRP, QFile::ExeGroup},
        {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}, {S_IXOTH, QFile::ExeOther},
    };
    for (const auto &b : bits) {
        if (m_mode & b.bit)
            result |= b.permission;
    }
    return result;
}
