#ifndef CINIFILE_H
#define CINIFILE_H

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

// Reads and writes the preferences file. One object serves one save (the
// caller adds the elements one by one, then saves) or one load (the caller
// reads the value members afterwards).
//
// A save writes a complete new file and renames it over the old one only
// when everything was written and the text reads back. A load that fails
// (missing file, malformed XML, elements nested deeper than the format's,
// wrong root) leaves every value member at its initial value; errorString()
// then says why.
class CIniFile : public QObject
{
    Q_OBJECT
public:
    CIniFile();
    ~CIniFile() override;

    void setFileName(const QString &path);
    QDomElement addElement(const QString &tag, const QString &attributeName, const QString &value);
    bool saveFile();
    bool save(QFileInfo *file);
    bool openFile();
    bool load(QFileInfo *file);

    QString errorString() const { return m_errorString; }

    // Values filled by a load. Their initial values are what the main window
    // shows before any preferences are applied.
    QString defaultProjectName;
    bool saveProjectInBundle = false;
    QStringList recentFile;
    bool saveLogFileInBundle = false;
    bool consoleEditorForLogFile = false;  // read, never written
    QStringList recentLogFile;
    bool checkBox_ShowLog = false;
    int spinBox_Priority = 3;
    QString language;

    QFile *m_file;
    QDomDocument *m_document;
    QDomElement m_root;

private:
    QString m_errorString;
};

#endif
