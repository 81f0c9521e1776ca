#ifndef PROJECTRULES_H
#define PROJECTRULES_H

#include <QString>
#include <QStringList>

// Widget-free rules of the main window's project handling and preferences.
namespace ProjectRules {

// The most recent projects the menu offers.
constexpr int MaxRecentProjects = 5;

// The file name used when the preferences give none that can be trusted.
QString fallbackProjectName();

// The recent project list after an operation on projects: current (an
// absolute path; none when empty) first, then the earlier entries in order,
// each path once, without files that do not exist (the current one
// included) and without folders, cut to MaxRecentProjects entries.
QStringList updatedRecentProjects(const QStringList &recent, const QString &current);

// The default project's file name as the preferences give it, when it is a
// bare file name; a name that could lead out of the projects folder (one
// holding "/" or "..") gives fallbackProjectName(). An empty name stays
// empty.
QString defaultProjectFileName(const QString &name);

// Whether the default project field may hold `name`: a bare file name, not
// empty, without "/", neither "." nor "..".
bool isDefaultProjectName(const QString &name);

// The name chosen in the Save As dialog, with ".xml" added when it has no
// suffix.
QString withProjectSuffix(const QString &path);

// The preferences file in the parent folder of the projects folder.
QString preferencesFileIn(const QString &projectDirectory);

} // namespace ProjectRules

#endif
