#pragma once
// A process that dies in the middle of a commit, at a chosen point: a thin layer over the
// engine's own file layer that counts the steps a commit takes (each sync, each file deleted,
// each write to a database file) and kills the process with SIGKILL just before step N, so
// that nothing of that step reaches the disk. Installed as the default before any connection
// opens; counting starts when armed.
#include <QString>

namespace hal::test {

void installCrashingVfs();
// Kills the process before the `step`th counted step from now (0: never).
void armCrash(int step);
// The steps counted since arming, as "sync Diary.hdb-journal", "delete ...", "write ...".
QString crashSteps();

}  // namespace hal::test
