#include "platform/runtime/exceptions.h"

void Abort() {
    throw EAbort();
}
