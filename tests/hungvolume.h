#ifndef HUNGVOLUME_H
#define HUNGVOLUME_H

// A real volume that stops answering (tests/hungfs), mounted for one test:
// its file "report" is found by the first few lookups and never by the
// later ones, which hang in the kernel as on a network share that hangs.
// Whatever the test comes to, the volume is unmounted when the object goes
// (and by the volume itself when the test program dies): the lookups held
// up then fail.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QFile>

#include <sys/mount.h>
#include <sys/stat.h>

class HungVolume
{
public:
    HungVolume() = default;
    ~HungVolume() { release(); }
    HungVolume(const HungVolume &) = delete;
    HungVolume &operator=(const HungVolume &) = delete;

    // Mounts the volume of program at mountPoint (an empty folder): the
    // first answered lookups of "report" are answered. False, with why(),
    // when it could not be mounted.
    bool mount(const QString &program, const QString &mountPoint, int answered)
    {
        m_mountPoint = mountPoint;
        m_process.setProgram(program);
        m_process.setArguments({mountPoint, QString::number(answered)});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_why = QStringLiteral("the volume's program did not start");
            return false;
        }
        while (!m_output.contains("ready\n")) {
            if (!m_process.waitForReadyRead(10000)) {
                m_why = QStringLiteral("not mounted: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
                release();
                return false;
            }
            m_output += m_process.readAllStandardOutput();
        }
        m_mounted = true;
        return true;
    }
    QString why() const { return m_why; }

    // The lookups held up so far.
    int parked()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(0);
            m_output += m_process.readAllStandardOutput();
        }
        return int(m_output.count("parked\n"));
    }
    // Waits up to ms for a lookup to be held up.
    bool waitParked(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (parked() == 0) {
            if (timer.hasExpired(ms))
                return false;
            m_process.waitForReadyRead(50);
        }
        return true;
    }

    // Ends the volume: every lookup held up fails, and it is unmounted.
    void release()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(10000);
            }
        }
        // The volume unmounts itself as it ends; one killed leaves its
        // mount point to be let go here.
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
            m_mounted = false;
        }
    }

private:
    QProcess m_process;
    QString m_mountPoint;
    QByteArray m_output;
    QString m_why;
    bool m_mounted = false;
};

#endif
