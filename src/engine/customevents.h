#ifndef CUSTOMEVENTS_H
#define CUSTOMEVENTS_H

#include <QEvent>

// Events posted to the main window, numbered from QEvent::User. They carry
// no payload: each is a plain QEvent of one of these types.
//   BackupEndEvent       the worker finished a run
//   BackupProgressEvent  the worker's 400 ms progress tick
//   StartupEvent         posted by the main window to itself at start-up
//   BackupStoppedEvent   the worker finished a run after a stop request
inline constexpr QEvent::Type BackupEndEvent = static_cast<QEvent::Type>(QEvent::User);
inline constexpr QEvent::Type BackupProgressEvent = static_cast<QEvent::Type>(QEvent::User + 1);
inline constexpr QEvent::Type StartupEvent = static_cast<QEvent::Type>(QEvent::User + 2);
inline constexpr QEvent::Type BackupStoppedEvent = static_cast<QEvent::Type>(QEvent::User + 3);

static_assert(BackupEndEvent == 1000 && BackupProgressEvent == 1001
                  && StartupEvent == 1002 && BackupStoppedEvent == 1003,
              "the event numbers are shared with the worker");

#endif
