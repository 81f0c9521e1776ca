#include "xmlfile.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QTextStream>

bool saveXmlDocument(const QString &path, const QDomDocument &document, QString *errorString)
{
    errorString->clear();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *errorString = out.errorString();
        return false;
    }
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    stream << document.toString(1);
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        *errorString = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *errorString = out.errorString();
        return false;
    }
    return true;
}
