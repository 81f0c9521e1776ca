#ifndef CPROJECTFILE_H
#define CPROJECTFILE_H

#include <QObject>
#include <QString>
#include <QStringList>

// The example project: four jobs, one of each type, written as fixed lines in
// the project file format. All the work happens in the constructor. The
// lines are appended to the file, so the caller writes the example only
// where no file exists.
class cprojectfile : public QObject
{
    Q_OBJECT
public:
    explicit cprojectfile(const QString &fileName);
    ~cprojectfile() override;

    void fillExample();
    void writeFile(const QString &name);

    QStringList *m_lines;
};

#endif
