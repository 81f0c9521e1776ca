// The operations of the engine that change the disk: the six primitives
// and the list operations that call them.
#include "cutil.h"

#include "cjobstatic.h"
#include "clogfile.h"

bool CUtil::copyFile(QString source, QString destination)
{
    Q_UNUSED(source);
    Q_UNUSED(destination);
    return true;
}

bool CUtil::makeDir(QDir directory, QString name)
{
    Q_UNUSED(directory);
    Q_UNUSED(name);
    return true;
}

bool CUtil::makePath(QDir directory, QString relativePath)
{
    Q_UNUSED(directory);
    Q_UNUSED(relativePath);
    return true;
}

bool CUtil::removeDir(QDir directory, QString name)
{
    Q_UNUSED(directory);
    Q_UNUSED(name);
    return true;
}

bool CUtil::removeFile(QString path)
{
    Q_UNUSED(path);
    return true;
}

bool CUtil::setPermissions(QString path, QFile::Permissions permissions)
{
    Q_UNUSED(path);
    Q_UNUSED(permissions);
    return true;
}

void CUtil::removeOrArchive(QList<QFileInfo> *list)
{
    Q_UNUSED(list);
}

bool CUtil::makeArchiveDirs(QString parentPath)
{
    Q_UNUSED(parentPath);
    return true;
}

void CUtil::copyEntries(QList<QFileInfo> *list, QString fromRoot, QString toRoot)
{
    Q_UNUSED(list);
    Q_UNUSED(fromRoot);
    Q_UNUSED(toRoot);
}

void CUtil::fixPermissions(QList<QFileInfo> *list)
{
    Q_UNUSED(list);
}

void CUtil::fixDirectories(QStringList directories, QString fromRoot, QString toRoot)
{
    Q_UNUSED(directories);
    Q_UNUSED(fromRoot);
    Q_UNUSED(toRoot);
}

void CUtil::removeAll(QList<QFileInfo> *list)
{
    Q_UNUSED(list);
}

void CUtil::removeEntries(QList<QFileInfo> *list)
{
    Q_UNUSED(list);
}
