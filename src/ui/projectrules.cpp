/*
 * Widget-free helpers on project names and paths. The recent list is rebuilt around the current
 * project, and default names are checked for separators and dot names. Save As names get a suffix,
 * and the preferences path is derived from the projects folder.
 */
#include "projectrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProjectRules {

QString fallbackProjectName()
{
    return QStringLiteral("Tallowmere.xml");
}

// For example, recent [A, B] with current B gives [B, A] when both are files. A current path that
// is no file is dropped as well.
QStringList updatedRecentProjects(const QStringList &recent, const QString &current)
{
    QStringList list = recent;
    if (!current.isEmpty()) {
        list.removeAll(current);
        list.prepend(current);
    }
    QStringList kept;
    for (const QString &path : std::as_const(list)) {
        if (kept.size() == MaxRecentProjects)
            break;
        // A folder is no project, whatever a preferences file says.
        if (path.isEmpty() || kept.contains(path) || !QFileInfo(path).isFile())
            continue;
        kept << path;
    }
    return kept;
}

QString defaultProjectFileName(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return fallbackProjectName();
    return name;
}

bool isDefaultProjectName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString withProjectSuffix(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".xml");
}

QString preferencesFileIn(const QString &projectDirectory)
{
    // A projects folder of /x/Projects gives /x/TallowmerePreferences.xml, because cleanPath
    // resolves the "..".
    return QDir::cleanPath(QDir(projectDirectory).absoluteFilePath(QStringLiteral("..")))
           + QStringLiteral("/TallowmerePreferences.xml");
}

} // namespace ProjectRules
