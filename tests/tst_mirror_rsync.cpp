// An outside check of the Mirror job: for a generated tree, before and after
// files are changed, added and removed, the Where tree a Mirror job leaves
// equals the one `rsync -r -t --delete --delete-excluded` makes of a copy of
// the same Where, with the same excludes (spelled case-insensitively for
// rsync). Trees are compared by paths, kinds, contents and modification times.

#include <QtTest>

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "enginefixture.h"
#include "testsupport.h"

using namespace EngineFixture;

namespace {

const qint64 Base = 1500000000;

// Every entry below root: kind, content digest and whole-second time. The
// root itself is listed under the empty path.
QMap<QString, QString> describe(const QString &root)
{
    QMap<QString, QString> out;
    auto one = [&](const QString &path) {
        struct stat st;
        if (::lstat(native(path).constData(), &st) != 0)
            return QString("missing");
        QString kind = S_ISDIR(st.st_mode) ? "dir" : S_ISREG(st.st_mode) ? "file" : "other";
        QString text = kind + " " + QString::number(qint64(st.st_mtim.tv_sec));
        if (S_ISREG(st.st_mode))
            text += " " + QString::fromLatin1(
                              QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha1).toHex());
        return text;
    };
    out.insert(QString(), one(root));
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path.mid(root.size()), one(path));
    }
    return out;
}

// Directory times that depend on the path only, set deepest first, so that a
// directory whose content did not change keeps its time between runs.
void stampDirectories(const QString &root)
{
    QStringList dirs;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs << it.next();
    std::sort(dirs.begin(), dirs.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &d : dirs)
        setTime(d, Base + 86400 + qHash(d.mid(root.size())) % 100000);
    setTime(root, Base + 7);
}

class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    qint64 time() { return Base + m_random.bounded(1000000); }

    QByteArray content()
    {
        QByteArray data(int(m_random.bounded(4000)), Qt::Uninitialized);
        for (char &c : data)
            c = char(m_random.bounded(256));
        return data;
    }

    QString pick(const QStringList &names) { return names.at(int(m_random.bounded(names.size()))); }

    int bounded(int n) { return int(m_random.bounded(n)); }

private:
    QRandomGenerator m_random;
};

const QStringList dirNames{"dir one", "Ünïcödé", "日本語", "plain", "with  two spaces", "Cache", "x"};
const QStringList fileStems{"file", "é à ü", "数据", "name with spaces", "UPPER", "a"};
const QStringList extensions{".txt", ".dat", ".tmp", ".TMP", "", ".bin"};

// A nested tree of directories and files below root.
QStringList generate(Generator &g, const QString &root, int files)
{
    QStringList made;
    for (int i = 0; i < files; ++i) {
        QString path = root;
        const int depth = g.bounded(4);
        for (int d = 0; d < depth; ++d)
            path += "/" + g.pick(dirNames);
        path += "/" + g.pick(fileStems) + QString(" %1").arg(i) + g.pick(extensions);
        writeFile(path, g.content(), g.time());
        made << path;
    }
    return made;
}

bool rsync(const QString &what, const QString &where)
{
    QProcess p;
    p.start("rsync", QStringList{"-r", "-t", "--delete", "--delete-excluded",
                                 "--exclude=[cC][aA][cC][hH][eE]/", "--exclude=*.[tT][mM][pP]",
                                 what + "/", where + "/"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("rsync: %s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool copyTree(const QString &from, const QString &to)
{
    QProcess p;
    p.start("cp", QStringList{"-a", from + "/.", to});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QString firstDifference(const QMap<QString, QString> &ours, const QMap<QString, QString> &theirs)
{
    for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
        if (!theirs.contains(it.key()))
            return "only in Mirror's Where: " + it.key();
        if (theirs.value(it.key()) != it.value())
            return "differs: " + it.key() + " (" + it.value() + " / " + theirs.value(it.key()) + ")";
    }
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        if (!ours.contains(it.key()))
            return "only in rsync's copy: " + it.key();
    }
    return QString();
}

} // namespace

class TestMirrorRsync : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void mirrorMatchesRsync();
};

void TestMirrorRsync::mirrorMatchesRsync()
{
    if (QStandardPaths::findExecutable("rsync").isEmpty())
        QSKIP("rsync is not installed");

    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_excludeDir = QStringList{"cache"};
    job.snapshot.m_excludeFiles = QStringList{"*.tmp"};
    const QString theirs = job.tmp.path() + "/rsync";
    QVERIFY(QDir().mkpath(theirs));

    Generator g(20240607);
    QStringList whatFiles = generate(g, job.what, 300);
    QVERIFY(QDir().mkpath(job.what + "/empty dir/inner empty"));
    // Where starts with an older backup: stale copies, files and folders gone
    // from What, and excluded names that must go too.
    for (int i = 0; i < 40; ++i) {
        const QString w = job.where + whatFiles.at(i).mid(job.what.size());
        writeFile(w, "stale", Base);
    }
    generate(g, job.where + "/gone", 20);
    writeFile(job.where + "/junk.tmp", "excluded", Base);
    writeFile(job.where + "/CACHE/inside.txt", "excluded folder", Base);
    stampDirectories(job.what);
    QVERIFY(copyTree(job.where, theirs));

    for (int round = 1; round <= 2; ++round) {
        const QStringList lines = job.run();
        QVERIFY(rsync(job.what, theirs));
        QStringList errors;
        for (const QString &l : lines) {
            if (l.startsWith("Error"))
                errors << l;
        }
        QCOMPARE(errors, QStringList());
        const QString diff = firstDifference(describe(job.where), describe(theirs));
        QVERIFY2(diff.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(diff)));
        QVERIFY(describe(job.where).size() > 150);

        // Change, add and remove between the rounds.
        for (int i = 0; i < 30; ++i) {
            const QString f = whatFiles.at(g.bounded(whatFiles.size()));
            // An edit makes a file newer (a Mirror leaves a newer Where copy
            // alone, where rsync would take the older one).
            if (QFileInfo::exists(f))
                writeFile(f, g.content() + "changed", mtimeOf(f) / 1000000000 + 1000 + g.bounded(1000));
        }
        for (int i = 0; i < 20; ++i) {
            const int k = g.bounded(whatFiles.size());
            QFile::remove(whatFiles.at(k));
            whatFiles.removeAt(k);
        }
        QDir(job.what + "/plain").removeRecursively();
        whatFiles << generate(g, job.what + "/new folder", 30);
        QVERIFY(QDir().mkpath(job.what + "/another empty"));
        stampDirectories(job.what);
    }
}

QTEST_MAIN(TestMirrorRsync)
#include "tst_mirror_rsync.moc"
