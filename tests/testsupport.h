#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

// Makes any Qt warning fail the test function about to run. Called from
// each test program's init(): QTest drops the patterns after every test
// function, so a call in initTestCase() would guard that one alone. Left
// out: what the headless platform says of the window calls it has no use
// for ("This plugin does not support raise()"), which a desktop answers.
inline void failOnAnyWarning()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support )")));
}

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

// Gives a home a default project without jobs, so that a main window built
// there starts with an empty table instead of the example project.
inline bool writeEmptyDefaultProject(const QString &home)
{
    const QString projects = home + QStringLiteral("/tallowmere/projects");
    QDir().mkpath(projects);
    QFile file(projects + QStringLiteral("/Tallowmere.xml"));
    const QByteArray text("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\"/>\n");
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Whether handling `change` in `window` makes the base widget class act:
// a font change lays the window out again (a layout request), a palette
// change repaints it (an update request). Either is posted to the window.
inline bool baseClassActsOn(QObject *window, QEvent::Type change, QEvent::Type posted)
{
    struct Seen : QObject
    {
        QEvent::Type type;
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            seen = seen || event->type() == type;
            return false;
        }
    } filter;
    filter.type = posted;
    QCoreApplication::processEvents();  // nothing pending from before
    window->installEventFilter(&filter);
    filter.seen = false;
    QEvent event(change);
    QCoreApplication::sendEvent(window, &event);
    QCoreApplication::processEvents();
    window->removeEventFilter(&filter);
    return filter.seen;
}

#endif
