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
    m_mtimeMs = 0;
    m_mode = 0;
    struct stat st;
    if (::fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISLNK(st.st_mode)) {
        m_flags |= Link;
        if (::fstatat(directoryFd, name, &st, 0) != 0)
            return; // the target is missing
    }
    m_flags |= Exists;
    m_size = st.st_size;
    m_mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    m_mode = st.st_mode;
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
    return exists() ? QDateTime::fromMSecsSinceEpoch(m_mtimeMs) : QDateTime();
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
