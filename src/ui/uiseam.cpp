#include "uiseam.h"

#include <QDialog>
#include <QMessageBox>

namespace {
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
                                     const QString &filter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, nullptr, options);
}

QString UiSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter, QFileDialog::Options options)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, options);
}

QString UiSeam::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                     QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

UiSeam *UiSeam::current()
{
    static UiSeam real;
    return s_installed ? s_installed : &real;
}

UiSeam *UiSeam::install(UiSeam *seam)
{
    UiSeam *previous = s_installed;
    s_installed = seam;
    return previous;
}
