// The tests' one way into the parts of the engine object that are its own
// business: the stop-test hook, the step text and counters set directly,
// the path helpers and the interval of the root looks, the roots in their
// one form, the held trees and the records a test looks at.
#ifndef CUTILPROBE_H
#define CUTILPROBE_H

#include "cutil.h"

#include <functional>

class CUtilProbe
{
public:
    static constexpr qint64 rootLookIntervalMs = CUtil::rootLookIntervalMs;

    static QString normalizedRoot(const QString &text) { return CUtil::normalizedRoot(text); }
    static QString relativePath(const QString &path, const QString &root)
    {
        return CUtil::relativePath(path, root);
    }
    static QString mapPath(const QString &path, const QString &fromRoot, const QString &toRoot)
    {
        return CUtil::mapPath(path, fromRoot, toRoot);
    }

    static void setStopTestHook(CUtil &util, const std::function<void(int)> &hook)
    {
        util.setStopTestHook(hook);
    }
    static void setCurrentStep(CUtil &util, const QString &step) { util.setCurrentStep(step); }
    static void setCounters(CUtil &util, qint64 done, qint64 total) { util.setCounters(done, total); }

    static const QString &whatToBackup(const CUtil &util) { return util.m_whatToBackup; }
    static const QString &whereToBackup(const CUtil &util) { return util.m_whereToBackup; }
    static FsTree &whatTree(CUtil &util) { return util.m_whatTree; }
    static FsTree &whereTree(CUtil &util) { return util.m_whereTree; }
    static const EntrySet &kindMismatches(const CUtil &util) { return util.m_kindMismatches; }
    static const EntrySet &copiedFiles(const CUtil &util) { return util.m_copiedFiles; }
    // Opens the roots now and takes the given traits for their volumes in
    // place of what the job would learn of them.
    static void openRootsWith(CUtil &util, const VolumeTraits &what, const VolumeTraits &where)
    {
        util.openRoots();
        util.m_whatTraits = what;
        util.m_whereTraits = where;
    }
    static const VolumeTraits &whatTraits(const CUtil &util) { return util.m_whatTraits; }
    static const VolumeTraits &whereTraits(const CUtil &util) { return util.m_whereTraits; }
};

#endif
