// Which thread may use a held tree: the thread that opened it, or the one
// it was handed to (FsTree::handTo). Where the build checks assertions (the
// sanitizer build of ./test.sh is a Debug one), a lookup, relief, drop or
// close of its descriptors from any other thread stops the program at once;
// the Release build leaves the checks out.

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fstree.h"
#include "testsupport.h"

class TestTreeOwner : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }

    void callFromAnotherThread_data();
    void callFromAnotherThread();
};

// Each row makes one call on a tree that the test's thread opened, from a
// thread of its own, in a child process: whether the child was stopped, and
// else whether the call did its work there.
void TestTreeOwner::callFromAnotherThread_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("a folder looked up") << "dirFd" << false;
    QTest::newRow("a folder looked up, the tree handed over") << "dirFd" << true;
    QTest::newRow("a folder's parent looked up") << "parentFd" << false;
    QTest::newRow("a folder's identity read") << "identityOf" << false;
    QTest::newRow("held folders closed for lack of descriptors") << "relieve" << false;
    QTest::newRow("held folders closed, the tree handed over") << "relieve" << true;
    QTest::newRow("a removed folder forgotten") << "forget" << false;
    QTest::newRow("the tree closed") << "close" << false;
    QTest::newRow("the tree closed, handed over") << "close" << true;
}

void TestTreeOwner::callFromAnotherThread()
{
    QFETCH(QString, call);
    QFETCH(bool, handedOver);
#ifdef QT_NO_DEBUG
    if (!handedOver)
        QSKIP("this build leaves the owner checks out");
#endif
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QDir().mkpath(tmp.path() + "/a/b"));
    QVERIFY(QDir().mkpath(tmp.path() + "/c"));
    FsTree tree;
    QVERIFY(tree.open(tmp.path()));
    // Two folders held, so that relieving has one to close.
    QVERIFY(tree.dirFd("a/b"));
    QVERIFY(tree.dirFd("c"));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A stop must leave neither a core file, nor its message or the
        // test library's stack dump in the test's output.
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGABRT, SIG_DFL);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        bool worked = false;
        // Taken over as the Where walk takes its tree: by the new thread,
        // while the one that had it leaves it alone.
        std::thread other([&] {
            if (handedOver)
                tree.handTo(std::this_thread::get_id());
            QByteArray name;
            if (call == "dirFd")
                worked = tree.dirFd("a").ok();
            else if (call == "parentFd")
                worked = tree.parentFd("a/b", &name).ok() && name == "b";
            else if (call == "identityOf")
                worked = tree.identityOf("a/b").valid;
            else if (call == "relieve")
                worked = tree.relieve();
            else if (call == "forget") {
                tree.forget("a");
                worked = true;
            } else if (call == "close") {
                tree.close();
                worked = !tree.isOpen();
            }
        });
        other.join();
        ::_exit(worked ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    if (handedOver) {
        QVERIFY2(WIFEXITED(status), "a call on the thread the tree was handed over to stopped the program");
        QCOMPARE(WEXITSTATUS(status), 0);
    } else {
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT,
                 "a call from a thread that does not own the tree went through");
    }
}

QTEST_GUILESS_MAIN(TestTreeOwner)
#include "tst_treeowner.moc"
