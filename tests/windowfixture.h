#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

// A main window for widget tests: headless, in a temporary home, with every
// message box and dialog answered by a scripted seam.

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>

#include "mainwindow.h"
#include "testsupport.h"
#include "uiseam.h"

// Records what would have been shown and gives the answers queued by the test.
// A message box without a queued answer is closed with its default button;
// a directory chooser without a queued answer is cancelled.
class ScriptedSeam : public UiSeam
{
public:
    QStringList messages;          // informative texts, in order
    QList<int> buttons;            // buttons offered with each message
    QList<int> answers;            // buttons to press, consumed in order
    QStringList directoryAnswers;  // answers of directory choosers
    QStringList directoryCaptions;
    QStringList directoryStarts;
    QStringList dialogTitles;      // window titles of the dialogs run
    std::function<void(QDialog &)> onDialog;  // looks at a dialog before it is answered
    QStringList fileAnswers;       // answers of file choosers
    QStringList fileCaptions;
    QStringList fileStarts;
    std::function<void(const QString &)> onMessage;  // called before answering
    // A box for which this returns true is run for real: its answer is what
    // closes it.
    std::function<bool(QMessageBox &)> runsForReal;

    int execMessageBox(QMessageBox &box) override
    {
        messages << box.informativeText();
        buttons << int(box.standardButtons());
        if (onMessage)
            onMessage(box.informativeText());
        if (runsForReal && runsForReal(box))
            return box.exec();
        if (!answers.isEmpty())
            return answers.takeFirst();
        QAbstractButton *def = box.defaultButton();
        return def ? int(box.standardButton(def)) : int(QMessageBox::Ok);
    }

    int execDialog(QDialog &dialog) override
    {
        dialogTitles << dialog.windowTitle();
        if (onDialog)
            onDialog(dialog);
        return QDialog::Accepted;
    }

    QString getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &,
                            QFileDialog::Options) override
    {
        fileCaptions << caption;
        fileStarts << dir;
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    QString getExistingDirectory(QWidget *, const QString &caption, const QString &dir,
                                 QFileDialog::Options) override
    {
        directoryCaptions << caption;
        directoryStarts << dir;
        return directoryAnswers.isEmpty() ? QString() : directoryAnswers.takeFirst();
    }

    void clear()
    {
        messages.clear();
        buttons.clear();
        answers.clear();
        directoryAnswers.clear();
        directoryCaptions.clear();
        directoryStarts.clear();
        dialogTitles.clear();
        fileAnswers.clear();
        fileCaptions.clear();
        fileStarts.clear();
    }
};

// A window whose project is empty: whatever the start-up loaded is removed.
class WindowFixture
{
public:
    WindowFixture()
        : guard(&seam)
    {
        MainWindow::setStartupWait(0);
        // The start-up loads the default project: let it find one without
        // jobs, so the table starts as a first start with no project would.
        writeEmptyDefaultProject(home.path());
        window.reset(new MainWindow);
        QCoreApplication::processEvents();  // the start-up event
        seam.answers << QMessageBox::Yes;
        window->on_action_Delete_All_triggered();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        seam.clear();
    }

    ~WindowFixture()
    {
        window->stopRunningWorker();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MainWindow *operator->() const { return window.get(); }

    // A form object by its object name.
    template <class T>
    T *child(const char *name) const
    {
        T *object = window->findChild<T *>(QLatin1String(name));
        Q_ASSERT(object);
        return object;
    }
    MainWindow *get() const { return window.get(); }

    // Chooses a language ("en", "fr" or "cs") through its menu action and
    // lets the windows take the new texts.
    void chooseLanguage(const QString &lang) const
    {
        const char *action = lang == QLatin1String("fr") ? "action_French"
                           : lang == QLatin1String("cs") ? "action_Czech"
                                                         : "action_English";
        child<QAction>(action)->trigger();
        QCoreApplication::processEvents();
    }

    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard;
    std::unique_ptr<MainWindow> window;
};

#endif
