#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME at a fresh temporary folder for the life of the object, so
// nothing a test does reaches the real user's files.
class TemporaryHome
{
public:
    TemporaryHome()
        : m_oldHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
    }
    ~TemporaryHome() { qputenv("HOME", m_oldHome); }
    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

#endif
