/*
 * Returns the program's fixed name and version strings.
 */
#include "cglobalparams.h"

cglobalparams::cglobalparams()
    : QObject(nullptr)
{
}

QString cglobalparams::getAppName()
{
    return QStringLiteral("Tallowmere");
}

QString cglobalparams::getVersion()
{
    return QStringLiteral("V1.7");
}
