// SIGTERM, SIGINT and SIGHUP turned into a stop: each case runs in a child
// process of its own (this program, started again with --child), since what
// a signal does is the whole process's.

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "stopsignals.h"
#include "testsupport.h"

namespace {

const char childFlag[] = "--child";

// The child: installs the handlers, says which signals it handles, and
// answers each stop with "stop" on its output. Mode "quit" then ends with
// status 0; mode "hold" never comes back from the stop (as a stop that
// waits on a volume that does not answer), so only a further signal ends it.
int childMain(const char *mode)
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const bool hold = std::strcmp(mode, "hold") == 0;
    const StopSignals stop([hold] {
        std::printf("stop\n");
        std::fflush(stdout);
        if (hold) {
            for (;;)
                ::pause();
        }
        QCoreApplication::exit(0);
    });
    std::printf("handled:%s%s%s\n", stop.isHandled(SIGTERM) ? " TERM" : "",
                stop.isHandled(SIGINT) ? " INT" : "", stop.isHandled(SIGHUP) ? " HUP" : "");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

class TestStopSignals : public QObject
{
    Q_OBJECT

private:
    // Starts the child; `ignored` is set to SIG_IGN in it before it starts,
    // as `nohup` does for SIGHUP.
    void startChild(QProcess &child, const QString &mode, int ignored)
    {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(childFlag), mode});
        child.setChildProcessModifier([ignored] {
            if (ignored)
                ::signal(ignored, SIG_IGN);
        });
        child.start();
        QVERIFY(child.waitForStarted());
        QVERIFY(waitForLine(child, QStringLiteral("handled:")));
    }

    // Waits for a line of the child's output starting with `start`; the
    // line is kept in m_lastLine.
    bool waitForLine(QProcess &child, const QString &start)
    {
        for (int i = 0; i < 300; ++i) {
            while (child.canReadLine()) {
                m_lastLine = QString::fromLatin1(child.readLine()).trimmed();
                if (m_lastLine.startsWith(start))
                    return true;
            }
            if (child.state() == QProcess::NotRunning || !child.waitForReadyRead(100)) {
                if (child.state() == QProcess::NotRunning && !child.canReadLine())
                    return false;
            }
        }
        return false;
    }

    QString m_lastLine;

private slots:
    void init() { failOnAnyWarning(); }
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    // One signal is a stop: the callback runs from the event loop, once.
    // A signal the caller ignored stays ignored, and the others still stop.
    void oneSignalStops_data()
    {
        QTest::addColumn<int>("ignoredAtStart");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("handled");
        QTest::newRow("TERM") << 0 << int(SIGTERM) << QStringLiteral("handled: TERM INT HUP");
        QTest::newRow("INT") << 0 << int(SIGINT) << QStringLiteral("handled: TERM INT HUP");
        QTest::newRow("HUP") << 0 << int(SIGHUP) << QStringLiteral("handled: TERM INT HUP");
        QTest::newRow("HUP ignored (nohup), TERM") << int(SIGHUP) << int(SIGTERM)
                                                   << QStringLiteral("handled: TERM INT");
        QTest::newRow("INT ignored, INT then TERM") << int(SIGINT) << int(SIGTERM)
                                                   << QStringLiteral("handled: TERM HUP");
    }
    void oneSignalStops()
    {
        QFETCH(int, ignoredAtStart);
        QFETCH(int, sent);
        QFETCH(QString, handled);
        QProcess child;
        startChild(child, QStringLiteral("quit"), ignoredAtStart);
        QCOMPARE(m_lastLine, handled);
        // The ignored signal first: had it been taken, the child would
        // count it as its stop and the next one would end it by force.
        if (ignoredAtStart)
            QCOMPARE(::kill(child.processId(), ignoredAtStart), 0);
        QCOMPARE(::kill(child.processId(), sent), 0);
        QVERIFY(waitForLine(child, QStringLiteral("stop")));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!child.readAll().contains("stop"));
    }

    // A second signal, while the stop the first one asked for has not come
    // back, ends the process at once, by that signal.
    void secondSignalEndsAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("TERM, TERM") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("TERM, INT") << int(SIGTERM) << int(SIGINT);
        QTest::newRow("HUP, TERM") << int(SIGHUP) << int(SIGTERM);
    }
    void secondSignalEndsAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QProcess child;
        startChild(child, QStringLiteral("hold"), 0);
        QCOMPARE(::kill(child.processId(), first), 0);
        QVERIFY(waitForLine(child, QStringLiteral("stop")));
        QCOMPARE(::kill(child.processId(), second), 0);
        QVERIFY2(child.waitForFinished(30000), "the second signal did not end the process");
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // The handlers go with the object, and a later object gets the signals
    // again through the same pipe.
    void laterObjectStillStops()
    {
        int calls = 0;
        struct sigaction before;
        QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
        {
            const StopSignals first([&calls] { ++calls; });
            QVERIFY(first.isActive());
        }
        struct sigaction now;
        QCOMPARE(::sigaction(SIGTERM, nullptr, &now), 0);
        QVERIFY(now.sa_handler == before.sa_handler);
        const StopSignals second([&calls] { ++calls; });
        QVERIFY(second.isActive());
        QCOMPARE(::raise(SIGHUP), 0);
        QTRY_COMPARE(calls, 1);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], childFlag) == 0)
        return childMain(argv[2]);
    QCoreApplication app(argc, argv);
    TestStopSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stopsignals.moc"
