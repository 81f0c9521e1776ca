#ifndef XMLFILE_H
#define XMLFILE_H

#include <QString>

class QDomDocument;

// Writes document to path as UTF-8 text indented by one space per level.
// The new file is written whole beside the old one and then renamed over it,
// so a failed write (a full disk, say) leaves the previous file as it was.
// On failure returns false and puts the reason into *errorString.
bool saveXmlDocument(const QString &path, const QDomDocument &document, QString *errorString);

#endif
