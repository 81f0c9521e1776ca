#ifndef FUSEVOLUMES_H
#define FUSEVOLUMES_H

// The volumes people back up to, mounted through FUSE for the life of the
// object: an image made in a temporary folder, formatted, attached to a loop
// device where its FUSE driver needs one, and mounted on a folder beside it.
// The destructor unmounts (retrying while the volume is busy) and detaches the
// loop device, whether the test passed or not.
//
//     FuseVolume volume(FuseVolume::ExFat);
//     if (!volume.isMounted())
//         QSKIP(qPrintable(volume.whyNotMounted()));
//     ... volume.path() is the mounted folder ...
//
// Mounting needs root, /dev/fuse, the driver and mkfs programs, and for exFAT
// a free loop device; FuseVolume::whyNot(kind) says which is missing without
// trying, whyNotMounted() what went wrong when trying.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

class FuseVolume
{
public:
    enum Kind {
        ExFat,       // exfat-fuse on a loop device: no modes, no hard links, no rename flags
        Ntfs,        // ntfs-3g: no modes (everything reads 0777), names with case
        NtfsModes,   // ntfs-3g -o permissions: owners and modes kept, no POSIX ACLs
        NtfsNoCase,  // lowntfs-3g -o ignore_case,windows_names: names listed in lower case
        Fat          // fusefat -o rw+: no modes (chmod fails), no times kept
    };

    static QString name(Kind kind)
    {
        switch (kind) {
        case ExFat: return QStringLiteral("exFAT (exfat-fuse)");
        case Ntfs: return QStringLiteral("NTFS (ntfs-3g)");
        case NtfsModes: return QStringLiteral("NTFS with permissions (ntfs-3g -o permissions)");
        case NtfsNoCase: return QStringLiteral("NTFS without case (lowntfs-3g)");
        case Fat: return QStringLiteral("FAT (fusefat)");
        }
        return {};
    }

    // Why a volume of this kind cannot be mounted here, looking only; empty
    // when nothing is seen missing (mounting may still fail, as in a
    // container without the right to mount).
    static QString whyNot(Kind kind)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting %1 needs root").arg(name(kind));
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("mounting %1 needs /dev/fuse, which is missing here").arg(name(kind));
        for (const QString &program : programs(kind)) {
            if (findProgram(program).isEmpty())
                return QStringLiteral("mounting %1 needs %2, which is not installed").arg(name(kind), program);
        }
        if (needsLoop(kind) && !QFileInfo::exists(QStringLiteral("/dev/loop-control")))
            return QStringLiteral("mounting %1 needs a loop device, and there is none here").arg(name(kind));
        return {};
    }

    explicit FuseVolume(Kind kind, int sizeMiB = 64)
        : m_kind(kind)
    {
        m_why = whyNot(kind);
        if (m_why.isEmpty() && !m_dir.isValid())
            m_why = QStringLiteral("no temporary folder for the %1 image").arg(name(kind));
        if (!m_why.isEmpty())
            return;
        m_image = m_dir.filePath(QStringLiteral("volume.img"));
        m_mountPoint = m_dir.filePath(QStringLiteral("volume"));
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(sizeMiB) << 20)) {
            m_why = QStringLiteral("cannot make the %1 image: %2").arg(name(kind), image.errorString());
            return;
        }
        image.close();
        if (!QDir().mkpath(m_mountPoint)) {
            m_why = QStringLiteral("cannot make the mount folder %1").arg(m_mountPoint);
            return;
        }
        if (!run(programs(kind).at(0), formatArguments(kind, m_image)))
            return;
        mount();
    }

    ~FuseVolume()
    {
        unmount();
        detachLoop();
    }

    FuseVolume(const FuseVolume &) = delete;
    FuseVolume &operator=(const FuseVolume &) = delete;

    Kind kind() const { return m_kind; }
    bool isMounted() const { return m_mounted; }
    // The mounted folder (empty before a mount succeeded).
    QString path() const { return m_mounted ? m_mountPoint : QString(); }
    // What stopped the mount, ready for a QSKIP line.
    QString whyNotMounted() const { return m_why; }

    // Unmounts and mounts the same image again, so that what a test sees
    // afterwards is what the volume kept on its disk, not what its driver
    // held in memory. False (with whyNotMounted()) when either step failed.
    bool remount()
    {
        if (!unmount())
            return false;
        return mount();
    }

    // Unmounts, retrying for a few seconds while the volume is busy, and
    // detaching it lazily as a last resort so that nothing stays mounted.
    bool unmount()
    {
        if (!m_mounted)
            return true;
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (QProcess::execute(QStringLiteral("umount"), {m_mountPoint}) == 0 || !isMountPoint()) {
                m_mounted = false;
                return true;
            }
            QThread::msleep(100);
        }
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
        m_mounted = isMountPoint();
        m_why = QStringLiteral("%1 at %2 stayed busy; detached lazily").arg(name(m_kind), m_mountPoint);
        return false;
    }

private:
    static QStringList programs(Kind kind)
    {
        switch (kind) {
        case ExFat: return {QStringLiteral("mkfs.exfat"), QStringLiteral("mount.exfat-fuse"), QStringLiteral("losetup")};
        case Ntfs:
        case NtfsModes: return {QStringLiteral("mkfs.ntfs"), QStringLiteral("ntfs-3g")};
        case NtfsNoCase: return {QStringLiteral("mkfs.ntfs"), QStringLiteral("lowntfs-3g")};
        case Fat: return {QStringLiteral("mkfs.fat"), QStringLiteral("fusefat")};
        }
        return {};
    }
    static bool needsLoop(Kind kind) { return kind == ExFat; }

    static QStringList formatArguments(Kind kind, const QString &image)
    {
        switch (kind) {
        case ExFat: return {image};
        case Ntfs:
        case NtfsModes:
        case NtfsNoCase: return {QStringLiteral("-F"), QStringLiteral("-Q"), image};
        case Fat: return {image};
        }
        return {};
    }

    static QString findProgram(const QString &program)
    {
        QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty()) {
            found = QStandardPaths::findExecutable(
                program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
        }
        return found;
    }

    // Runs a program with its output out of the way (the FUSE drivers go on
    // in the background and must not hold a pipe of ours), keeping what it
    // says on stderr for the skip line. False, with m_why set, on failure.
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        const QString errFile = m_dir.filePath(QStringLiteral("stderr.txt"));
        if (output)
            process.setStandardOutputFile(m_dir.filePath(QStringLiteral("stdout.txt")));
        else
            process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(errFile);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(findProgram(program), arguments);
        const bool finished = process.waitForFinished(30000);
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            if (output) {
                QFile out(m_dir.filePath(QStringLiteral("stdout.txt")));
                *output = out.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(out.readAll()).trimmed() : QString();
            }
            return true;
        }
        QFile err(errFile);
        const QString said = err.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(err.readAll()).trimmed() : QString();
        m_why = QStringLiteral("cannot mount %1 here: %2 %3 failed%4")
                    .arg(name(m_kind), program, arguments.join(QLatin1Char(' ')),
                         said.isEmpty() ? QString() : QStringLiteral(": ") + said.left(300));
        return false;
    }

    bool mount()
    {
        QString device = m_image;
        if (needsLoop(m_kind)) {
            if (m_loop.isEmpty()
                && !run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &m_loop))
                return false;
            device = m_loop;
        }
        QStringList arguments;
        switch (m_kind) {
        case ExFat: arguments = {device, m_mountPoint}; break;
        case Ntfs: arguments = {device, m_mountPoint}; break;
        case NtfsModes: arguments = {QStringLiteral("-o"), QStringLiteral("permissions"), device, m_mountPoint}; break;
        case NtfsNoCase:
            arguments = {QStringLiteral("-o"), QStringLiteral("ignore_case,windows_names"), device, m_mountPoint};
            break;
        case Fat: arguments = {QStringLiteral("-o"), QStringLiteral("rw+"), device, m_mountPoint}; break;
        }
        if (!run(programs(m_kind).at(1), arguments))
            return false;
        // The drivers return once the mount is made; some mount in the
        // background, so wait a moment for the folder to become the volume.
        for (int attempt = 0; attempt < 100 && !isMountPoint(); ++attempt)
            QThread::msleep(50);
        m_mounted = isMountPoint();
        if (!m_mounted)
            m_why = QStringLiteral("cannot mount %1 here: %2 returned but nothing is mounted").arg(name(m_kind), m_mountPoint);
        return m_mounted;
    }

    bool isMountPoint() const
    {
        struct stat here, parent;
        const QByteArray path = QFile::encodeName(m_mountPoint);
        const QByteArray up = QFile::encodeName(QFileInfo(m_mountPoint).absolutePath());
        return ::stat(path.constData(), &here) == 0 && ::stat(up.constData(), &parent) == 0
            && here.st_dev != parent.st_dev;
    }

    // The driver may still hold the loop device for a moment after the
    // unmount; a busy device is detached as soon as it is let go.
    void detachLoop()
    {
        if (m_loop.isEmpty())
            return;
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop}) == 0)
                break;
            QThread::msleep(100);
        }
        m_loop.clear();
    }

    QTemporaryDir m_dir;  // first: outlives the mount and the loop device
    Kind m_kind;
    QString m_image;
    QString m_mountPoint;
    QString m_loop;
    QString m_why;
    bool m_mounted = false;
};

#endif
