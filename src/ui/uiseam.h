#ifndef UISEAM_H
#define UISEAM_H

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QDialog;
class QMessageBox;
class QWidget;

// Every modal exchange with the user goes through this interface: the
// message box of MainWindow::showMessage, every file and directory dialog,
// and the modal run of the program's own dialogs (log viewer, About).
//
// The program uses the default implementation, which simply runs the real
// box or dialog. A test installs its own subclass with UiSeam::install()
// (or the ScopedUiSeam guard) to see what would have been shown and to give
// scripted answers, so no test ever blocks on a modal window. Nothing in
// the program reads an environment variable or option to choose this.
//
// Usage in the program:
//     const QString dir = UiSeam::current()->getExistingDirectory(
//         this, tr("Open What Directory"), start,
//         QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
class UiSeam
{
public:
    virtual ~UiSeam();

    // Runs a fully built message box modally; returns what exec() returns
    // (the QMessageBox::StandardButton pressed).
    virtual int execMessageBox(QMessageBox &box);

    // Runs a dialog of the program modally; returns QDialog::exec()'s result.
    virtual int execDialog(QDialog &dialog);

    virtual QString getOpenFileName(QWidget *parent, const QString &caption,
                                    const QString &dir, const QString &filter,
                                    QFileDialog::Options options = {});
    // `acceptLabel`, when not empty, is the text of the button that accepts
    // the choice (the dialog's own "Open" otherwise).
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption,
                                         const QString &dir, const QString &filter,
                                         const QString &acceptLabel,
                                         QFileDialog::Options options = {});
    // `defaultSuffix` is added by the dialog to a name typed without one,
    // before the dialog asks whether to replace an existing file.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption,
                                    const QString &dir, const QString &filter,
                                    const QString &defaultSuffix,
                                    QFileDialog::Options options = {});
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption,
                                         const QString &dir,
                                         QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // The seam in force: the installed one, else the real implementation.
    static UiSeam *current();
    // Installs `seam` (not owned; null restores the real implementation) and
    // returns the one it replaces.
    static UiSeam *install(UiSeam *seam);
};

// Installs a seam for the life of the guard and restores the previous one.
class ScopedUiSeam
{
public:
    explicit ScopedUiSeam(UiSeam *seam) : m_previous(UiSeam::install(seam)) {}
    ~ScopedUiSeam() { UiSeam::install(m_previous); }
    ScopedUiSeam(const ScopedUiSeam &) = delete;
    ScopedUiSeam &operator=(const ScopedUiSeam &) = delete;

private:
    UiSeam *m_previous;
};

#endif
