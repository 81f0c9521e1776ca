/*
 * Builds the example project as a fixed list of text lines in the project file format and appends
 * them to a named file. The constructor fills the list and then writes it, so making an object is
 * all a caller has to do. The list lives on the heap until the object is destroyed.
 */
#include "cprojectfile.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

// The object has no parent, so whoever creates it must delete it.
cprojectfile::cprojectfile(const QString &fileName)
    : QObject(nullptr)
    , m_lines(new QStringList())
{
    // The list must be complete before writeFile() runs, because that method writes whatever
    // m_lines holds at that moment.
    fillExample();
    writeFile(fileName);
}

cprojectfile::~cprojectfile()
{
    // m_lines is allocated in the constructor and owned by this object alone.
    delete m_lines;
}

void cprojectfile::fillExample()
{
    // A reference to the heap list, so the appends below fill m_lines itself.
    QStringList &l = *m_lines;
    // The project reader refuses a wrong root or version, so these two lines must match what it
    // expects.
    l << QStringLiteral("<!DOCTYPE Tallowmere_Project>")
      << QStringLiteral("<TallowmereProject version=\"1.0\" >");

    // Each job is one element with one child per setting. The type box index in
    // m_comboBoxBackupType runs 0 to 3 across the four jobs, and m_checkBoxeYN holds a check
    // state: 2 to run, or 1 for a test run as in Job4.
    l << QStringLiteral(" <Job1>")
      << QStringLiteral(" <m_checkBoxeYN int=\"2\" />")
      << QStringLiteral(" <m_comboBoxBackupType int=\"0\" />")
      << QStringLiteral(" <m_labelWhatToBackup text=\"/Volumes/Volume1/Images\" />")
      << QStringLiteral(" <m_labelWhereToBackup text=\"/Volumes/Volume2/Images\" />")
      << QStringLiteral(" <m_checkBox_UpdatePermissions bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingDirectories bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingfiles bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_DeleteDirectories bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_DeleteFiles bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_Archive bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnFileSize bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnModifiedDate bool=\"1\" />")
      << QStringLiteral(" <m_spinBox_DeltaSecond int=\"4\" />")
      << QStringLiteral(" </Job1>");

    l << QStringLiteral(" <Job2>")
      << QStringLiteral(" <m_checkBoxeYN int=\"2\" />")
      << QStringLiteral(" <m_comboBoxBackupType int=\"1\" />")
      << QStringLiteral(" <m_labelWhatToBackup text=\"/Volumes/Volume1/_EMail\" />")
      << QStringLiteral(" <m_labelWhereToBackup text=\"/Volumes/Volume2/_EMail\" />")
      << QStringLiteral(" <m_checkBox_UpdatePermissions bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingDirectories bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingfiles bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_DeleteDirectories bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_DeleteFiles bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_Archive bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnFileSize bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnModifiedDate bool=\"1\" />")
      << QStringLiteral(" <m_spinBox_DeltaSecond int=\"4\" />")
      << QStringLiteral(" </Job2>");

    // Job3 leaves its source text empty; only its destination is set.
    l << QStringLiteral(" <Job3>")
      << QStringLiteral(" <m_checkBoxeYN int=\"2\" />")
      << QStringLiteral(" <m_comboBoxBackupType int=\"2\" />")
      << QStringLiteral(" <m_labelWhatToBackup text=\"\" />")
      << QStringLiteral(" <m_labelWhereToBackup text=\"/Volumes/Volume3/Musique\" />")
      << QStringLiteral(" <m_checkBox_UpdatePermissions bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingDirectories bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingfiles bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_DeleteDirectories bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_DeleteFiles bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_Archive bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnFileSize bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnModifiedDate bool=\"0\" />")
      << QStringLiteral(" <m_spinBox_DeltaSecond int=\"4\" />")
      << QStringLiteral(" </Job3>");

    l << QStringLiteral(" <Job4>")
      << QStringLiteral(" <m_checkBoxeYN int=\"1\" />")
      << QStringLiteral(" <m_comboBoxBackupType int=\"3\" />")
      << QStringLiteral(" <m_labelWhatToBackup text=\"/Users/jdoe/_temp\" />")
      << QStringLiteral(" <m_labelWhereToBackup text=\"/Volumes/Volume3/Musique\" />")
      << QStringLiteral(" <m_checkBox_UpdatePermissions bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingDirectories bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateMissingfiles bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_DeleteDirectories bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_DeleteFiles bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_Archive bool=\"0\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnFileSize bool=\"1\" />")
      << QStringLiteral(" <m_checkBox_UpdateOnModifiedDate bool=\"1\" />")
      << QStringLiteral(" <m_spinBox_DeltaSecond int=\"0\" />")
      << QStringLiteral(" </Job4>");

    // Closing the root last makes the lines one well-formed document.
    l << QStringLiteral("</TallowmereProject>");
}

void cprojectfile::writeFile(const QString &name)
{
    // Appends; a file that cannot be opened is left for the load that
    // follows to report as a missing project.
    QFile file(name);
    // Text mode turns each written line feed into the platform's line end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    // The encoding is set explicitly rather than left to the stream's default.
    stream.setEncoding(QStringConverter::Utf8);
    for (const QString &line : std::as_const(*m_lines)) {
        stream << line << '\n';
        stream.flush();
    }
    file.close();
}
