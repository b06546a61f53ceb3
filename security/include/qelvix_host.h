#ifndef QELVIX_HOST_H
#define QELVIX_HOST_H
/*
 * Hooks for hosts that embed the library more tightly than the ds_ interface allows, and for
 * test harnesses. The ownership rules of qelvix.h apply.
 */
#include "qelvix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library keeps its own copy of the application framework, so its message boxes and
   windows go to its own presenter. A host (or a test) hands over its hal::Presenter* here so
   that everything the library shows goes through the host's presenter; NULL restores the
   library's own. The presenter must outlive its use by the library. */
DS_EXPORT void qelvix_SetPresenter(void* presenter);

/* What happens when the library must end the host (missing security file: code 200). The
   default ends the process. A hook that returns lets the failed operation return its failure
   result instead. NULL restores the default. */
typedef void (*qelvix_exit_fn)(int code);
DS_EXPORT void qelvix_SetExitHook(qelvix_exit_fn hook);

/* The command line that automatic login reads instead of the process's own (NULL: the
   process's own). */
DS_EXPORT void qelvix_SetCommandLine(const char* commandLine);

/* Forgets every set-up value, login, known application and cached answer and closes the
   calling thread's tables, as if the library had just been loaded. For test harnesses. */
DS_EXPORT void qelvix_Reset(void);

/* The calling thread's open count of a security table: 0 operators, 1 access, 2 names,
   3 audit log. */
DS_EXPORT int qelvix_OpenCount(int table);

#ifdef __cplusplus
}
#endif

#endif /* QELVIX_HOST_H */
