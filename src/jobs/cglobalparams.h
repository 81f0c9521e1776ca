#ifndef CGLOBALPARAMS_H
#define CGLOBALPARAMS_H

#include <QObject>
#include <QString>

// The program's name and version as shown to the user. Never translated.
class cglobalparams : public QObject
{
    Q_OBJECT
public:
    cglobalparams();
    static QString getAppName();
    static QString getVersion();
};

#endif
