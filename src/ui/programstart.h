#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

// The program's start once the application object exists: the icon, the
// splash screen, the main window, then the event loop, whose result it
// returns. The window's start-up work (preferences, default project, and the
// messages they may bring) runs only once the splash screen has closed over
// the shown window.
int runProgram();

#endif
