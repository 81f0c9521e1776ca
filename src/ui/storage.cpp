#include "storage.h"

#include "engineclock.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Storage {

QDir applicationDir()
{
    return QDir(QCoreApplication::applicationDirPath());
}

QString storageDirectory(bool inBundle, const QString &leaf, const QString &home,
                         const QString &bundle)
{
    const QString path = inBundle ? QDir(bundle).absolutePath() + QLatin1Char('/') + leaf
                                  : QDir(home).absolutePath() + QLatin1String("/tallowmere/") + leaf;
    // A failure is not reported here: the path stays the same, and opening a
    // file in it fails where the caller can tell the user.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (leaf == QLatin1String("log")) {
        // The logs name every path a run touched: a log folder made here is
        // its user's alone. One that exists already is left as it is.
        QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        QDir().mkdir(path);
    }
    return QDir::cleanPath(path);
}

QString projectDirectory(bool inBundle)
{
    return storageDirectory(inBundle, QStringLiteral("projects"), QDir::homePath(),
                            QCoreApplication::applicationDirPath());
}

QString logDirectory(bool inBundle)
{
    return storageDirectory(inBundle, QStringLiteral("log"), QDir::homePath(),
                            QCoreApplication::applicationDirPath());
}

QString logFileName(const QDateTime &when)
{
    return EngineClock::fillMoment(QStringLiteral("tallowmereLog_%1%2%3_%4%5%6%7.log"), when, true);
}

QString logFilePath(const QString &logDir, const QDateTime &when)
{
    return logDir + QLatin1Char('/') + logFileName(when);
}

} // namespace Storage
