/*
 * Provides the default UiSeam, which runs each box and dialog for real, together with the
 * process-wide override. current() returns the installed seam if there is one, and otherwise a
 * function-local real instance. install() swaps the single pointer and returns the seam it
 * replaced, so a guard can put that one back later.
 */
#include "uiseam.h"

#include <QDialog>
#include <QMessageBox>

namespace {
// Not owned. A null pointer means the real implementation is in force.
UiSeam *s_installed = nullptr;
}

UiSeam::~UiSeam() = default;

int UiSeam::execMessageBox(QMessageBox &box)
{
    return box.exec();
}

int UiSeam::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

QString UiSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, options);
}

QStringList UiSeam::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter, const QString &acceptLabel,
                                     QFileDialog::Options options)
{
    // Built here rather than through the static QFileDialog::getOpenFileNames,
    // which cannot name its accept button.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFiles lets the user pick several files, each of which must exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOptions(options);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    // A cancelled dialog gives an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

QString UiSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter, const QString &defaultSuffix,
                                QFileDialog::Options options)
{
    // The static QFileDialog::getSaveFileName has no default suffix: its
    // replace question would concern the name as typed, not the file written.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An empty defaultSuffix adds nothing to the typed name.
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string when nothing was selected.
    return dialog.selectedFiles().value(0);
}

QString UiSeam::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                     QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

UiSeam *UiSeam::current()
{
    // The real instance is built on the first call and lives until the program exits.
    static UiSeam real;
    return s_installed ? s_installed : &real;
}

UiSeam *UiSeam::install(UiSeam *seam)
{
    UiSeam *previous = s_installed;
    s_installed = seam;
    return previous;
}
