/*
 * Throws EAbort with its default message to unwind the caller.
 */
#include "exceptions.h"

void Abort() {
    throw EAbort();
}
