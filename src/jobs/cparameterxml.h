#ifndef CPARAMETERXML_H
#define CPARAMETERXML_H

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "jobvalues.h"

class CJob;

// Writes a job vector into a project file and reads a project file back into
// new jobs. One object serves one save or one read.
//
// A save writes a complete new file beside the target and renames it over
// the target only when everything was written and the text reads back, so a
// failed save leaves the previous file as it was. A read that fails (missing
// file, malformed XML, elements nested deeper than a project's, wrong root or
// version) changes neither the job vector nor the user filter list;
// errorString() then says why.
class CParameterXML : public QObject
{
    Q_OBJECT
public:
    CParameterXML();
    ~CParameterXML() override;

    bool saveProject(QVector<CJob *> *jobs, QFileInfo *file);
    bool readProject(QVector<CJob *> *jobs, QFileInfo *file);
    // Reads a project file into plain values, one per job element, and the
    // user filter list, by the same rules as readProject() and with the same
    // failures; makes no job and no widget, and leaves CJob's filter list
    // alone. The paths are as the file wrote them (see JobValues::shown()).
    bool readValues(QVector<JobValues> *jobs, QStringList *userFilters, QFileInfo *file);

    void writeJobs(QVector<CJob *> *jobs);
    QDomElement addElement(QDomElement parent, const QString &tag,
                           const QString &attributeName, const QString &value);
    void setFileName(const QString &path);
    bool saveFile();
    bool openFile();

    // Why the last save or read failed: the file system's reason, the
    // parser's ("Parse Error at line %1, column %2:\n%3" for a file that is
    // not well-formed), or that the file is no project. Empty after success.
    QString errorString() const { return m_errorString; }
    // The digest of the bytes the last successful save wrote or read read
    // (see fileDigest()); empty otherwise.
    QByteArray digest() const { return m_digest; }

    QFile *m_file;
    QDomDocument *m_document;
    QDomElement m_root;

private:
    QString m_errorString;
    QByteArray m_digest;
};

#endif
